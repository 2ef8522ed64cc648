# Esc asks "Are you sure you want to quit?": Yes ends the game with exit code 1, No goes on.
source "$(dirname "$0")/common.sh"
e2e_init "$@"

ask_and_confirm() {
    send_keys "$GAME_WINDOW" "$1"
    wait_for_box
    answer_box y
    expect_exit_code 1
}

e2e_step "Esc, then Yes"
launch_game
wait_for_first_frame
ask_and_confirm Escape

e2e_step "Esc, then No; the game goes on and Esc asks again"
launch_game
wait_for_first_frame
send_keys "$GAME_WINDOW" Escape
wait_for_box
answer_box n
expect_running
ask_and_confirm Escape

e2e_step "Ctrl+[ gives the Esc character and asks too"
launch_game
wait_for_first_frame
ask_and_confirm ctrl+bracketleft
