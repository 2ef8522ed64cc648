# A window that another program destroys (here xdotool, as a broken window manager or a
# user's tool might) is destroyed for the program too: its procedure gets WM_DESTROY and
# WM_NCDESTROY, and the game ends as when the window is closed, with 0.
source "$(dirname "$0")/common.sh"
e2e_init "$@"

launch_game
wait_for_first_frame
xdotool windowclose "$GAME_WINDOW" || e2e_fail "could not destroy window $GAME_WINDOW"
expect_exit_code 0
