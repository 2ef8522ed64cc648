# Memcheck of the whole program, twice: the runner's fixed 300 frames (keys held that move and
# turn the pyramid and move the camera, then Esc and Yes), and the real program on the test
# display, driven from the keyboard (Q held for a while, then Esc and Yes through the real
# box). Each must end with exit code 1 and a Memcheck report without errors: no invalid
# access, no use of undefined values, no block lost, beyond the system libraries' entries of
# Memcheck.supp. The logs are kept beside the test as memcheck-runner.log and memcheck-game.log.
#   bash Tests/Valgrind/Memcheck.sh <Game> <ValgrindRunner>
source "$(dirname "$0")/../EndToEnd/common.sh"
e2e_init "$1"
RUNNER=$2
[ -x "$RUNNER" ] || e2e_fail "no runner at $RUNNER"
command -v valgrind >/dev/null || e2e_fail "valgrind is not installed"

HERE=$(cd "$(dirname "$0")" && pwd)
# 99 stands for "Memcheck found errors", which no exit of the program gives.
MEMCHECK="valgrind --tool=memcheck --leak-check=full --errors-for-leak-kinds=definite,possible
    --track-origins=yes --num-callers=40 --error-exitcode=99 --suppressions=$HERE/Memcheck.supp"

check_memcheck_log() {
    local log=$1 exitCode=$2
    grep -q "ERROR SUMMARY: 0 errors" "$log" || {
        cat "$log" >&2
        e2e_fail "Memcheck found errors; see $log"
    }
    [ "$exitCode" = 1 ] || {
        tail -n 30 "$log" >&2
        e2e_fail "exit code $exitCode, expected 1; see $log"
    }
    e2e_step "Memcheck: $(grep -m1 -o 'ERROR SUMMARY: .*' "$log"); $(grep -m1 -o 'definitely lost: .*' "$log" || echo 'no leak')"
}

e2e_step "the runner's 300 frames under Memcheck"
RUNNER_LOG="$PWD/memcheck-runner.log"
# shellcheck disable=SC2086
(cd "$E2E_WORKDIR" && $MEMCHECK --log-file="$RUNNER_LOG" "$RUNNER" 300) >"$E2E_TMP/runner.out" 2>&1
check_memcheck_log "$RUNNER_LOG" $?

e2e_step "the real program under Memcheck"
GAME_MEMCHECK_LOG="$PWD/memcheck-game.log"
# shellcheck disable=SC2086
launch_game $MEMCHECK --log-file="$GAME_MEMCHECK_LOG"
wait_for_first_frame
# Some frames with a key held, as a player would, then the quit question.
focus_window "$GAME_WINDOW"
# Spans of the program's own processor time, which Memcheck and a busy machine stretch.
xdotool keydown q
wait_for_processor_time 5
xdotool keyup q
wait_for_processor_time 3
send_keys "$GAME_WINDOW" Escape
wait_for_box
answer_box y
wait_for_exit
check_memcheck_log "$GAME_MEMCHECK_LOG" "$GAME_EXIT_CODE"
