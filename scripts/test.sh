#!/usr/bin/env bash
# Builds everything and runs every test: the native build (linux), the Windows build under
# Wine (windows), the sanitizer build (sanitize) and a short run of each benchmark (bench),
# on a virtual X display of its own.
# Exits non-zero when any step failed, after a summary of all of them.
#   GAME_TEST_JOBS     how many tests run side by side (default: the number of cores)
#   GAME_DISPLAY_FROM  the first display number tried for the virtual display (default 90)
set -u
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
cd "$GAME_ROOT" || exit 1

PRESETS=(linux windows sanitize bench)
JOBS=${GAME_TEST_JOBS:-$(nproc)}
[[ $JOBS =~ ^[1-9][0-9]*$ ]] || die "GAME_TEST_JOBS must be a number of jobs, 1 or more, not \"$JOBS\""
TEST_LOG_DIR="$GAME_LOG_DIR/tests"

SUMMARY=()
FAILED=0
TESTS_PASSED=0
TESTS_FAILED=0
TESTS_SKIPPED=0

# step <description> <command...>: runs the command and notes how it went.
step() {
    local description=$1
    shift
    say "$description"
    if "$@"; then
        SUMMARY+=("ok      $description")
        return 0
    fi
    SUMMARY+=("FAILED  $description")
    FAILED=1
    return 1
}

# Runs ctest and adds its counts to the totals; its output is also kept in a log.
run_ctest() {
    local log=$1
    shift
    ctest "$@" 2>&1 | tee "$log"
    local status=${PIPESTATUS[0]}
    # ctest closes with "NN% tests passed, F tests failed out of T" and lists the skipped ones.
    local line failed total skipped
    line=$(grep -E "tests passed, [0-9]+ tests? failed out of [0-9]+" "$log" | tail -n 1)
    if [ -n "$line" ]; then
        total=$(sed -E "s/.* out of ([0-9]+).*/\1/" <<<"$line")
        failed=$(sed -E "s/.*tests passed, ([0-9]+) tests? failed.*/\1/" <<<"$line")
        skipped=$(grep -c "(Skipped)\$" "$log")
        TESTS_FAILED=$((TESTS_FAILED + failed))
        TESTS_SKIPPED=$((TESTS_SKIPPED + skipped))
        TESTS_PASSED=$((TESTS_PASSED + total - failed - skipped))
    fi
    return "$status"
}

# test_count <preset> [ctest options]: how many tests the preset has (with those options).
test_count() {
    local preset=$1
    shift
    ctest --preset "$preset" -N "$@" 2>/dev/null | awk '/^Total Tests:/ { count = $3 } END { print count + 0 }'
}

# The unit and integration tests run in parallel; the end-to-end scenarios, which share the
# display and the keyboard focus, run afterwards, one at a time, with nothing else on the display.
run_preset_tests() {
    local preset=$1 status=0
    if [ "$(test_count "$preset")" -eq 0 ]; then
        echo "no tests are registered in the $preset build" >&2
        return 1
    fi
    if [ "$(test_count "$preset" -LE e2e)" -gt 0 ]; then
        run_ctest "$TEST_LOG_DIR/$preset.log" --preset "$preset" -LE e2e -j "$JOBS" --timeout 300 || status=1
    fi
    if [ "$(test_count "$preset" -L e2e)" -gt 0 ]; then
        run_ctest "$TEST_LOG_DIR/$preset-e2e.log" --preset "$preset" -L e2e --timeout 300 || status=1
    fi
    return $status
}

cleanup() {
    stop_wine
    stop_virtual_display
}

step "install the dependencies" bash scripts/install-dependencies.sh || exit 1
mkdir -p "$TEST_LOG_DIR"
trap cleanup EXIT
trap 'exit 130' INT TERM

# Test discovery at build time runs test programs, so the display comes first.
start_virtual_display
step "prepare the Wine prefix" prepare_wine_prefix

CONFIGURED=()
for preset in "${PRESETS[@]}"; do
    step "configure $preset" cmake --preset "$preset" || continue
    CONFIGURED+=("$preset")
    # Keep going past a broken target, so that the rest can still be tested.
    step "build $preset" cmake --build --preset "$preset" -- -k 0
done

for preset in "${CONFIGURED[@]}"; do
    step "test $preset" run_preset_tests "$preset"
done

echo
echo "Summary:"
printf '  %s\n' "${SUMMARY[@]}"
echo "  logs: $GAME_LOG_DIR"
echo "Tests: $TESTS_PASSED passed, $TESTS_FAILED failed, $TESTS_SKIPPED skipped"
exit $FAILED
