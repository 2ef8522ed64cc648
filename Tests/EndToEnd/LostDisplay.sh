# When the connection to the X server is cut (here the server drops the program as a client,
# as when it ends), the program says so in one line on standard error and ends with -1, the
# code of a window that failed, never with 1, the code of a confirmed quit.
source "$(dirname "$0")/common.sh"
e2e_init "$@"

launch_game
wait_for_first_frame
xdotool windowkill "$GAME_WINDOW" || e2e_fail "could not cut the program's connection"
expect_exit_code 255
grep -q "lost its X display" "$GAME_LOG" || e2e_fail "no line on standard error says that the display was lost"
