# A configure on a machine without GoogleTest or Google Benchmark succeeds, says what it
# leaves out, and still builds the game: natively, and for Windows with MinGW-w64. The
# libraries are hidden from find_package, and GoogleTest's sources for the cross build are
# looked for where there are none.
#   bash ConfigureWithoutLibraries.sh <cmake> <source directory>
set -u
CMAKE=$1 SOURCE=$2
SCRATCH=$(mktemp -d)
trap 'rm -rf "$SCRATCH"' EXIT
FAILED=0

fail() { printf 'FAIL: %s: %s\n' "$1" "$2" >&2; FAILED=1; }

# expect_configure <name> <game target> <options> <messages, one a line>
expect_configure() {
    local name=$1 game=$2 options=$3 messages=$4 build="$SCRATCH/$1" message targets
    # shellcheck disable=SC2086
    if ! "$CMAKE" -S "$SOURCE" -B "$build" -G Ninja $options >"$build.log" 2>&1; then
        fail "$name" "configure failed:"
        cat "$build.log" >&2
        return
    fi
    while read -r message; do
        grep -qF -- "$message" "$build.log" || fail "$name" "configure did not say \"$message\""
    done <<<"$messages"
    targets=$(cd "$build" && ninja -t targets all)
    grep -q "^$game: " <<<"$targets" || fail "$name" "no $game to build"
    if grep -q '^TestSupport' <<<"$targets"; then
        fail "$name" "the GoogleTest support library is built all the same"
    fi
    echo "ok: $name"
}

expect_configure native Game \
    "-DGAME_BUILD_BENCHMARKS=ON -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON" \
    "GoogleTest not found: the unit and integration tests are not built
Google Benchmark not found: the benchmarks are not built"
expect_configure windows Game.exe \
    "--toolchain $SOURCE/cmake/MinGW-w64.cmake -DGAME_GOOGLETEST_SOURCE_DIR=$SCRATCH/no-googletest" \
    "GoogleTest not found: the unit and integration tests are not built"
exit $FAILED
