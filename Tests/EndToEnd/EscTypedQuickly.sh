# Esc typed several times quickly opens one "Exit Program?" box, never one over another:
# the keys that come after the box has opened go to the box, which has the focus, and the
# main window, its owner, takes no keys while it is open. No then goes on with the game.
source "$(dirname "$0")/common.sh"
e2e_init "$@"

# count_boxes <file>: writes down, about every 50 ms until it is ended, how many boxes are open.
count_boxes() {
    while :; do
        windows_titled "$BOX_TITLE" | grep -c .
        sleep 0.05
    done >"$1"
}
COUNTS="$E2E_TMP/boxes-open"
counts_with_a_box() { [ "$(grep -c '^[1-9]' "$COUNTS")" -ge "$1" ]; }

launch_game
wait_for_first_frame
focus_window "$GAME_WINDOW"
count_boxes "$COUNTS" &
e2e_started $!
# Typed at once, so that the keys wait in the queue together when the first opens the box.
send_keys "$GAME_WINDOW" --delay 0 Escape Escape Escape
# A box opened over the first would show in the counts taken while a box is open.
wait_until "$GAME_PID" "$E2E_TIMEOUT_TENTHS" counts_with_a_box 10 ||
    e2e_fail "no box titled \"$BOX_TITLE\" was seen open in 10 counts$(game_is_running || echo ': the program ended')"
most=$(sort -n "$COUNTS" | tail -n 1)
[ "$most" = 1 ] || e2e_fail "$most boxes titled \"$BOX_TITLE\" were open at once, expected one"
e2e_step "one box was open, never more"
# Wine's box takes Esc for Cancel, so the first box may have closed again and the last Esc
# opened another: the one open now is answered, and none is left behind.
wait_for_box
answer_box n
window_titled_exists "$BOX_TITLE" && e2e_fail "a box titled \"$BOX_TITLE\" is still open after No"
expect_running
send_keys "$GAME_WINDOW" Escape
wait_for_box
answer_box y
expect_exit_code 1
