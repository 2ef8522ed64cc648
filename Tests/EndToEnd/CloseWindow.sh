# Closing the window ends the game at once, without asking, with exit code 0.
source "$(dirname "$0")/common.sh"
e2e_init "$@"

close_by_window_manager() { wmctrl -i -c "$GAME_WINDOW"; }
close_by_alt_f4() { send_keys "$GAME_WINDOW" alt+F4; }

for close in close_by_window_manager close_by_alt_f4; do
    e2e_step "$close"
    launch_game
    wait_for_first_frame
    "$close"
    expect_exit_code 0
done
