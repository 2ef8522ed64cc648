# The client area measures 800 by 600 and stays so: the window can be neither resized nor maximised.
source "$(dirname "$0")/common.sh"
e2e_init "$@"

expect_client_area_800x600() {
    local size
    size=$(window_size "$CLIENT_WINDOW")
    [ "$size" = 800x600 ] || e2e_fail "client area $size $1, expected 800x600"
    e2e_step "client area 800x600 $1"
}

launch_game
wait_for_first_frame
expect_client_area_800x600 "when shown"

xdotool windowsize "$GAME_WINDOW" 1000 700
wait_for_window_manager "$GAME_WINDOW"
expect_client_area_800x600 "after a resize to 1000x700"

wmctrl -i -r "$GAME_WINDOW" -b add,maximized_vert,maximized_horz
wait_for_window_manager "$GAME_WINDOW"
expect_client_area_800x600 "after a request to maximise"

wmctrl -i -c "$GAME_WINDOW"
expect_exit_code 0
