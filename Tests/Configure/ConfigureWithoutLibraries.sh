# Configures of the project on machines without one of its optional libraries, each in turn:
# assimp, glslang, meshoptimizer (one of the three of the glTF reader), libpng, GoogleTest,
# Google Benchmark, libFuzzer and apitrace natively, GoogleTest for the Windows cross build. Each
# configure succeeds, says what it leaves out, leaves out what needs the library, and still
# has the game. A configure with every library has all that the others leave out, so each
# absence is the hidden library's doing.
#   bash ConfigureWithoutLibraries.sh <cmake> <source directory>
set -u
CMAKE=$1 SOURCE=$2
CTEST="$(dirname "$CMAKE")/ctest"
SCRATCH=$(mktemp -d)
trap 'rm -rf "$SCRATCH"' EXIT
FAILED=0

CASE_FAILED=0
fail() { printf 'FAIL: %s: %s\n' "$1" "$2" >&2; FAILED=1; CASE_FAILED=1; }

# A copy of clang's resource directory without libFuzzer's run time, so that -fsanitize=fuzzer
# no longer links while the compiler's own headers and other run times stay.
clang_resources_without_libfuzzer() {
    local real dir entry
    real=$(clang -print-resource-dir) || return 1
    dir="$SCRATCH/clang-resources"
    mkdir -p "$dir/lib/linux"
    for entry in "$real"/*; do
        [ "$(basename "$entry")" = lib ] || ln -s "$entry" "$dir/"
    done
    for entry in "$real"/lib/linux/*; do
        case $(basename "$entry") in
            *fuzzer*) ;;
            *) ln -s "$entry" "$dir/lib/linux/" ;;
        esac
    done
    echo "$dir"
}

# A directory of links to every program of the system's program directories but apitrace;
# with those directories ignored and this one as the PATH, find_program finds all but apitrace.
programs_without_apitrace() {
    local dir="$SCRATCH/programs" program
    mkdir -p "$dir"
    for program in /usr/local/bin/* /usr/local/sbin/* /usr/bin/* /usr/sbin/*; do
        [ -e "$program" ] && [ "$(basename "$program")" != apitrace ] && ln -sf "$program" "$dir/"
    done
    echo "$dir"
}
SYSTEM_PROGRAM_DIRECTORIES="/usr/local/bin;/usr/local/sbin;/usr/bin;/usr/sbin;/bin;/sbin"

EVERYTHING_OPTIONS="-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DGAME_BUILD_FUZZERS=ON -DGAME_BUILD_BENCHMARKS=ON"
LIBFUZZER_RESOURCES=$(clang_resources_without_libfuzzer) || fail libFuzzer "clang gives no resource directory"
PROGRAMS_WITHOUT_APITRACE=$(programs_without_apitrace)

# Starts one configure in the background; its log is <name>.log and its exit code <name>.code.
#   start_configure <name> <PATH> <options...>
start_configure() {
    local name=$1 path=$2
    shift 2
    (PATH=$path "$CMAKE" -S "$SOURCE" -B "$SCRATCH/$name" -G Ninja "$@" >"$SCRATCH/$name.log" 2>&1
        echo $? >"$SCRATCH/$name.code") &
}

# shellcheck disable=SC2086
{
    start_configure everything "$PATH" $EVERYTHING_OPTIONS
    start_configure without-assimp "$PATH" -DCMAKE_DISABLE_FIND_PACKAGE_assimp=ON
    start_configure without-glslang "$PATH" -DCMAKE_DISABLE_FIND_PACKAGE_glslang=ON
    start_configure without-meshoptimizer "$PATH" -DCMAKE_DISABLE_FIND_PACKAGE_meshoptimizer=ON
    start_configure without-libpng "$PATH" -DCMAKE_DISABLE_FIND_PACKAGE_PNG=ON
    start_configure without-googletest "$PATH" -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON
    start_configure without-benchmark "$PATH" -DGAME_BUILD_BENCHMARKS=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON
    start_configure without-libfuzzer "$PATH" $EVERYTHING_OPTIONS "-DCMAKE_CXX_FLAGS=-resource-dir=$LIBFUZZER_RESOURCES"
    start_configure without-apitrace "$PROGRAMS_WITHOUT_APITRACE" "-DCMAKE_SYSTEM_IGNORE_PATH=$SYSTEM_PROGRAM_DIRECTORIES"
    start_configure windows-without-googletest "$PATH" --toolchain "$SOURCE/cmake/MinGW-w64.cmake" \
        "-DGAME_GOOGLETEST_SOURCE_DIR=$SCRATCH/no-googletest"
}
wait

# What a configured build has: its targets as "target NAME" and its tests as "test NAME".
contents_of() {
    local build="$SCRATCH/$1"
    (cd "$build" && ninja -t targets all) | sed -n 's/^\([^: ]*\): .*/target \1/p'
    "$CTEST" --test-dir "$build" -N 2>/dev/null | sed -n 's/^ *Test *#[0-9]*: /test /p'
}

# expect_configure <name> <says> <lacks> <has>: each a list of lines.
expect_configure() {
    local name=$1 says=$2 lacks=$3 has=$4 line contents
    CASE_FAILED=0
    if [ "$(cat "$SCRATCH/$name.code")" != 0 ]; then
        fail "$name" "configure failed:"
        cat "$SCRATCH/$name.log" >&2
        return
    fi
    while read -r line; do
        [ -z "$line" ] || grep -qF -- "$line" "$SCRATCH/$name.log" || fail "$name" "configure did not say \"$line\""
    done <<<"$says"
    contents=$(contents_of "$name")
    while read -r line; do
        [ -z "$line" ] || ! grep -qxF -- "$line" <<<"$contents" || fail "$name" "has $line all the same"
    done <<<"$lacks"
    while read -r line; do
        [ -z "$line" ] || grep -qxF -- "$line" <<<"$contents" || fail "$name" "has no $line"
    done <<<"$has"
    [ "$CASE_FAILED" = 1 ] || echo "ok: $name"
}

ASSET_BUILDER="target AssetBuilder"
FRAME_TRACE="test FrameTrace.CallsOfEachFrame"
APITRACE_SCENARIOS="$FRAME_TRACE
test GlHygiene.TracedRuns"

expect_configure everything "" "" "target Game
$ASSET_BUILDER
target TestSupport
target FrameBench
target MeshImageFuzzer
$APITRACE_SCENARIOS"
# The frame trace needs apitrace, not the asset builder: it stays.
expect_configure without-assimp "assimp or glslang not found: the asset builder and its tests are not built" \
    "$ASSET_BUILDER" "target Game
$FRAME_TRACE"
expect_configure without-glslang "assimp or glslang not found: the asset builder and its tests are not built" \
    "$ASSET_BUILDER" "target Game
$FRAME_TRACE"
expect_configure without-meshoptimizer "nlohmann-json, meshoptimizer or Draco not found (Debian: nlohmann-json3-dev, libmeshoptimizer-dev, libdraco-dev): the asset builder and its tests are not built" \
    "$ASSET_BUILDER" "target Game
$FRAME_TRACE"
expect_configure without-libpng "libpng or libjpeg not found: the asset builder and its tests are not built" \
    "$ASSET_BUILDER" "target Game
$FRAME_TRACE"
expect_configure without-googletest "GoogleTest not found: the unit and integration tests are not built" \
    "target TestSupport" "target Game"
expect_configure without-benchmark "Google Benchmark not found: the benchmarks are not built" \
    "target FrameBench" "target Game"
expect_configure without-libfuzzer "libFuzzer not found (clang's -fsanitize=fuzzer does not link): the fuzz targets are not built" \
    "target MeshImageFuzzer" "target Game"
expect_configure without-apitrace "apitrace not found: the frame trace scenario is not registered
apitrace not found: the OpenGL hygiene scenario is not registered" \
    "$APITRACE_SCENARIOS" "target Game
$ASSET_BUILDER"
expect_configure windows-without-googletest "GoogleTest not found: the unit and integration tests are not built" \
    "target TestSupport" "target Game.exe"
exit $FAILED
