# OpenGL hygiene of the real program, traced with apitrace: a long run (300 frames and more,
# with keys held) and runs whose data fails to load (a fragment shader that does not compile,
# a malformed mesh), each ended by Esc and Yes. In every trace `apitrace leaks` reports
# nothing, every vertex array, buffer, shader and program made is deleted exactly once before
# the context is destroyed, and every glGetError gives GL_NO_ERROR (ObjectLifetimes.awk).
# The traces and their dumps are kept beside the test as gl-hygiene-<case>.trace/.dump.
#   bash Tests/GlHygiene/GlHygiene.sh <program>
source "$(dirname "$0")/../EndToEnd/common.sh"
source "$(dirname "$0")/../FrameTrace/Tracing.sh"
e2e_init "$@"
command -v apitrace >/dev/null || e2e_fail "apitrace is not installed"

HERE=$(cd "$(dirname "$0")" && pwd)
GOOD_DATA="$E2E_WORKDIR/data"
check_dump() {
    local dump=$1 summary
    summary=$(awk -f "$HERE/ObjectLifetimes.awk" "$dump" 2>&1) || e2e_fail "in $dump: $summary"
    e2e_step "$summary"
}

# trace_case <name> <reports to answer> <swaps to wait for> <damage command...>
trace_case() {
    local name=$1 reports=$2 swaps=$3
    shift 3
    local trace="$PWD/gl-hygiene-$name.trace" dump="$PWD/gl-hygiene-$name.dump"
    e2e_step "case $name"
    E2E_WORKDIR="$E2E_TMP/$name"
    mkdir -p "$E2E_WORKDIR"
    cp -r "$GOOD_DATA" "$E2E_WORKDIR/data"
    [ $# -gt 0 ] && (cd "$E2E_WORKDIR" && "$@")
    rm -f "$trace" "$dump"
    launch_traced_game "$trace"
    answer_reports "$reports"
    focus_window "$GAME_WINDOW"
    # The pyramid moves and turns, the camera moves, while the frames are counted.
    xdotool keydown d q Up
    wait_until "$GAME_PID" "$E2E_TIMEOUT_TENTHS" trace_has_swaps "$trace" "$swaps" ||
        e2e_fail "the trace $trace never held $swaps swaps$(game_is_running || echo ': the program ended')"
    xdotool keyup d q Up
    send_keys "$GAME_WINDOW" Escape
    wait_for_box
    answer_box y
    expect_exit_code 1
    apitrace dump -v --multiline=no "$trace" >"$dump" 2>"$E2E_TMP/dump.err" ||
        e2e_fail "apitrace could not dump $trace: $(cat "$E2E_TMP/dump.err")"
    check_leaks_report "$trace"
    check_dump "$dump"
    LAST_DUMP=$dump
}

trace_case long-run 0 300
trace_case fragment-shader-not-glsl 6 20 sh -c 'printf "this line is not GLSL\n" >>data/Shaders/Fragment.glsl'
trace_case sphere-mesh-cut 4 20 sh -c 'head -c 9000 data/sphere.msh >data/cut && mv data/cut data/sphere.msh'

# The checker must notice each of these faults when they are put into a good dump.
checker_rejects_fault() {
    local fault=$1 mutation=$2 wanted=$3 report
    awk "$mutation" "$LAST_DUMP" >"$E2E_TMP/mutated.dump"
    cmp -s "$LAST_DUMP" "$E2E_TMP/mutated.dump" && e2e_fail "the mutation for $fault changed nothing"
    if report=$(awk -f "$HERE/ObjectLifetimes.awk" "$E2E_TMP/mutated.dump" 2>&1); then
        e2e_fail "the checker accepts $fault: $report"
    fi
    grep -qF -- "$wanted" <<<"$report" || e2e_fail "the checker rejects $fault, but without \"$wanted\": $report"
    e2e_step "rejected: $fault"
}
checker_rejects_fault "a program never deleted" '/ glDeleteProgram\(/ && !done { done = 1; next } 1' 'is still alive when the context is destroyed'
checker_rejects_fault "a shader deleted twice" '/ glDeleteShader\(/ && !done { print; done = 1 } 1' 'deleted, but it is not alive'
checker_rejects_fault "a buffer never deleted" '/ glDeleteBuffers\(/ && !done { done = 1; next } 1' 'buffer'
checker_rejects_fault "a failed error check" '/ glGetError\(/ && !done { sub(/GL_NO_ERROR$/, "GL_OUT_OF_MEMORY"); done = 1 } 1' 'glGetError gave GL_OUT_OF_MEMORY'
checker_rejects_fault "a context never destroyed" '!/ glXDestroyContext\(/' 'never destroyed'
