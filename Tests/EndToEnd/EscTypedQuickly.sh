# Esc typed several times quickly opens one "Exit Program?" box, never one over another:
# the keys that come after the box has opened go to the box, which has the focus, and the
# main window, its owner, takes no keys while it is open. No then goes on with the game.
source "$(dirname "$0")/common.sh"
e2e_init "$@"

boxes_open() { windows_titled "$BOX_TITLE" | grep -c .; }

# The most boxes open at once while the keys are handled, looked at every 50 ms for 2 s.
most_boxes_open() {
    local most=0 now i
    for ((i = 0; i < 40; i++)); do
        now=$(boxes_open)
        [ "$now" -gt "$most" ] && most=$now
        sleep 0.05
    done
    echo "$most"
}

launch_game
# Typed at once, so that the keys wait in the queue together when the first opens the box.
send_keys "$GAME_WINDOW" --delay 0 Escape Escape Escape
most=$(most_boxes_open)
[ "$most" -le 1 ] || e2e_fail "$most boxes titled \"$BOX_TITLE\" were open at once, expected one at most"
e2e_step "at most one box was open"
# Wine's box takes Esc for Cancel, so that one may have closed, and the last Esc opened another.
if window_titled_exists "$BOX_TITLE"; then
    BOX_WINDOW=$(windows_titled "$BOX_TITLE" | tail -n 1)
    answer_box n
fi
expect_running
send_keys "$GAME_WINDOW" Escape
wait_for_box
answer_box y
expect_exit_code 1
