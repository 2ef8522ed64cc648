# The OpenGL calls of the real program, traced with apitrace: every complete frame is the
# clear, the six draws in list order (each its program, render states, colour, matrices,
# vertex array and indices) and the swap; no call fails; nothing is left undeleted. The
# game is traced twice, ended once by Esc and Yes and once by closing the window.
#   bash Tests/FrameTrace/FrameTrace.sh <program> [launcher]
# GAME_ASSET_BUILDER, when set, names the native AssetBuilder, whose inspection of the data
# files must agree with the scene table and the index counts read from the mesh files.
# The traces and their dumps are kept beside the test.
source "$(dirname "$0")/../EndToEnd/common.sh"
source "$(dirname "$0")/Tracing.sh"
e2e_init "$@"
command -v apitrace >/dev/null || e2e_fail "apitrace is not installed"

HERE=$(cd "$(dirname "$0")" && pwd)
BUILD=$(e2e_uses_wine && echo wine || echo native)
EXPECTATIONS="$E2E_TMP/expectations"
write_expectations "$HERE/Scene.table" "$E2E_WORKDIR" "$EXPECTATIONS"

# trace_run <how>: traces one run, ended as <how> says (escape or close), and checks it.
trace_run() {
    local how=$1 trace="$PWD/frame-trace-$BUILD-$1.trace" dump="$PWD/frame-trace-$BUILD-$1.dump"
    e2e_step "trace a run ended by $how"
    rm -f "$trace" "$dump"
    launch_traced_game "$trace"
    # Frames follow each other without pause; the trace reaches the file in blocks.
    wait_until "$GAME_PID" "$E2E_TIMEOUT_TENTHS" trace_has_swaps "$trace" 5 ||
        e2e_fail "the trace $trace never held 5 swaps$(game_is_running || echo ': the program ended')"
    case $how in
        escape)
            send_keys "$GAME_WINDOW" Escape
            wait_for_box
            answer_box y
            expect_exit_code 1
            ;;
        close)
            wmctrl -i -c "$GAME_WINDOW"
            expect_exit_code 0
            ;;
    esac
    apitrace dump -v --multiline=no "$trace" >"$dump" 2>"$E2E_TMP/dump.err" ||
        e2e_fail "apitrace could not dump $trace: $(cat "$E2E_TMP/dump.err")"
    awk -v expectations="$EXPECTATIONS" -f "$HERE/CheckFrames.awk" "$dump" ||
        e2e_fail "the calls in $trace (dumped to $dump) are not as expected"
    check_leaks_report "$trace"
    LAST_DUMP=$dump
}

trace_run escape
trace_run close

# The checker itself must notice each of these faults when they are put into a good dump.
e2e_step "the checker rejects faulty frames"
checker_rejects "$LAST_DUMP" "a missing glFrontFace" \
    'f && /^[0-9]+ glFrontFace\(/ && !done { done = 1; next } /^[0-9]+ glClearColor\(/ { f = 1 } 1' \
    'expected `glFrontFace(mode = GL_CCW)`'
checker_rejects "$LAST_DUMP" "a draw of too few indices" \
    '/count = 2880/ && !done { sub(/count = 2880/, "count = 2877"); done = 1 } 1' \
    'the draw of its 2880 indices'
checker_rejects "$LAST_DUMP" "a failed glGetError" \
    '/^[0-9]+ glClearColor\(/ { f = 1 } f && /^[0-9]+ glGetError\(/ && !done { sub(/GL_NO_ERROR/, "GL_INVALID_OPERATION"); done = 1 } 1' \
    'glGetError() = GL_INVALID_OPERATION'
checker_rejects "$LAST_DUMP" "a vertex array never deleted" \
    '/^[0-9]+ glDeleteVertexArrays\(/ && !done { done = 1; next } 1' \
    'is never deleted'
checker_rejects "$LAST_DUMP" "a camera one unit off" \
    '/glUniformMatrix4fv\(location = [0-9]+, .* 1, -10, 0, 0, 0, 1\}\)$/ && !done { sub(/1, -10, 0, 0, 0, 1\}/, "1, -9, 0, 0, 0, 1}"); done = 1 } 1' \
    'world-to-view'
checker_rejects "$LAST_DUMP" "a transparent sphere drawn before an opaque one" "$(swap_draws_mutation 4 5)" \
    'object 3 (blue-sphere, flags 0x0E): its program'
checker_rejects "$LAST_DUMP" "two frames with one swap" \
    '/^[0-9]+ glXSwapBuffers\(/ && ++n == 2 { next } 1' \
    'comes after the last draw, before the swap'
checker_rejects "$LAST_DUMP" "a vertex array deleted before its object's program" \
    'FNR > lastSwap && !state && /^[0-9]+ glDeleteProgram\(/ { held = $0; state = 1; next }
     state == 1 && /^[0-9]+ glDeleteVertexArrays\(/ { print; print held; state = 2; next } 1' \
    "the tear-down's deletion 1 is call"
checker_rejects "$LAST_DUMP" "deletions after the context was let go" \
    'FNR > lastSwap && /^[0-9]+ glDeleteProgram\(/ && !done { print "0 glXMakeCurrent(dpy = 0x1, drawable = 0, ctx = NULL) = True"; done = 1 } 1' \
    'comes with no OpenGL context current'
