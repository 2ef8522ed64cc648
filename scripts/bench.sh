#!/usr/bin/env bash
# Builds and runs every benchmark on a virtual display and prints each figure as a ratio
# against a reference measured in the same run:
#   1. frame throughput of the real frame loop against an apitrace replay of the same frames,
#      and the Windows build under Wine against the native build;
#   2. the program's own instructions per frame against the frame's total (callgrind), and
#      heap allocations per frame in steady state;
#   3. start-up to the first presented frame, with its parts and the counts of files read and
#      programs built against the numbers the design asks for;
#   4. loading at scale: the mesh and material loaders against a plain read and upload.
#
#   scripts/bench.sh [--quick] [--update-readme]
#
# --quick runs fewer frames and repetitions (a few minutes instead of about ten);
# --update-readme writes the figures into README.md between its benchmark markers.
# Results and logs go to build/bench/results/; the frame-time plot to Benchmarks/frame-times.png.
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
BENCH_LIB="$GAME_ROOT/scripts/bench-lib"
BUILD="$GAME_ROOT/build/bench"
WINDOWS_BUILD="$GAME_ROOT/build/bench-windows"
RESULTS="$BUILD/results"
GAME_LOG_DIR="$RESULTS/logs"
export GAME_DISPLAY_FROM=${GAME_DISPLAY_FROM:-31}

QUICK=0
UPDATE_README=0
for argument in "$@"; do
    case "$argument" in
    --quick) QUICK=1 ;;
    --update-readme) UPDATE_README=1 ;;
    *) die "unknown option $argument (use --quick, --update-readme)" ;;
    esac
done

if [ "$QUICK" = 1 ]; then
    FRAMES=500 TRACE_SHORT=100 TRACE_LONG=600 REPEATS=1
    CALLGRIND_SHORT=10 CALLGRIND_LONG=60 STARTUP_RUNS=3 LOADING_REPETITIONS=1
else
    FRAMES=2000 TRACE_SHORT=200 TRACE_LONG=2200 REPEATS=3
    CALLGRIND_SHORT=20 CALLGRIND_LONG=220 STARTUP_RUNS=10 LOADING_REPETITIONS=3
fi
WARMUP=50

source "$BENCH_LIB/figures.sh"

# ---- tools and builds ----

"$GAME_ROOT/scripts/install-dependencies.sh"
# The plot needs gnuplot, which nothing else in the project uses.
if ! command -v gnuplot >/dev/null; then
    [ "$(id -u)" -eq 0 ] || die "gnuplot is missing: apt-get install gnuplot-nox"
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends gnuplot-nox
fi

mkdir -p "$RESULTS" "$GAME_LOG_DIR"
say "building the bench preset"
cmake --preset bench >"$GAME_LOG_DIR/configure.log" 2>&1 || die "configuring failed (see $GAME_LOG_DIR/configure.log)"
cmake --build "$BUILD" --target FrameBench FrameAllocations StartupBench LoadingBench >"$GAME_LOG_DIR/build.log" 2>&1 ||
    die "building failed (see $GAME_LOG_DIR/build.log)"
say "building the Windows frame benchmark"
cmake -S "$GAME_ROOT" -B "$WINDOWS_BUILD" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$GAME_ROOT/cmake/MinGW-w64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DGAME_BUILD_BENCHMARKS=ON -DGAME_BUILD_TESTS=OFF \
    >"$GAME_LOG_DIR/configure-windows.log" 2>&1 || die "configuring failed (see $GAME_LOG_DIR/configure-windows.log)"
cmake --build "$WINDOWS_BUILD" --target FrameBench GameData >"$GAME_LOG_DIR/build-windows.log" 2>&1 ||
    die "building failed (see $GAME_LOG_DIR/build-windows.log)"

cleanup() {
    local status=$?
    set +e
    stop_wine
    stop_virtual_display
    exit "$status"
}
trap cleanup EXIT
start_virtual_display
prepare_wine_prefix

NATIVE_BENCH="$BUILD/Benchmarks/FrameBench"
cd "$BUILD"  # data/ is beside the executables

# ---- 1. frame throughput ----

# The replay's time includes loading the scene; two traces that differ only in their number
# of frames leave, in the difference, the cost of the frames alone.
say "apitrace: tracing $TRACE_SHORT and $TRACE_LONG frames"
for frames in "$TRACE_SHORT" "$TRACE_LONG"; do
    rm -f "$RESULTS/frames-$frames.trace"
    apitrace trace --api gl -o "$RESULTS/frames-$frames.trace" \
        "$NATIVE_BENCH" --frames "$frames" --warmup "$WARMUP" >"$GAME_LOG_DIR/trace-$frames.log" 2>&1
done

# The machine may be busy with other work: the game, the replays and Wine take turns, so
# that each ratio compares runs made at about the same time.
say "frame loop, replays and Wine: $FRAMES frames after $WARMUP, $REPEATS times each"
game_fps=() replay_short=() replay_long=() wine_fps=()
for ((run = 1; run <= REPEATS; run++)); do
    "$NATIVE_BENCH" --frames "$FRAMES" --warmup "$WARMUP" --frame-times "$RESULTS/frame-times-native.txt" \
        >"$RESULTS/frame-native-$run.txt"
    game_fps+=("$(value_of fps "$RESULTS/frame-native-$run.txt")")

    glretrace --benchmark "$RESULTS/frames-$TRACE_SHORT.trace" >"$RESULTS/replay-short-$run.txt" 2>&1
    glretrace --benchmark "$RESULTS/frames-$TRACE_LONG.trace" >"$RESULTS/replay-long-$run.txt" 2>&1
    replay_short+=("$(replay_seconds "$RESULTS/replay-short-$run.txt")")
    replay_long+=("$(replay_seconds "$RESULTS/replay-long-$run.txt")")

    (cd "$WINDOWS_BUILD" && wine Benchmarks/FrameBench.exe --frames "$FRAMES" --warmup "$WARMUP" \
        --frame-times frame-times-wine.txt) | tr -d '\r' >"$RESULTS/frame-wine-$run.txt"
    wine_fps+=("$(value_of fps "$RESULTS/frame-wine-$run.txt")")
done
GAME_FPS=$(median "${game_fps[@]}")
RENDERER=$(sed -n 's/^renderer //p' "$RESULTS/frame-native-1.txt")
REPLAY_FRAMES=$(($(replay_frames "$RESULTS/replay-long-1.txt") - $(replay_frames "$RESULTS/replay-short-1.txt")))
REPLAY_SECONDS=$(calc "$(median "${replay_long[@]}") - $(median "${replay_short[@]}")")
REPLAY_FPS=$(calc "$REPLAY_FRAMES / $REPLAY_SECONDS")
tr -d '\r' <"$WINDOWS_BUILD/frame-times-wine.txt" >"$RESULTS/frame-times-wine.txt"
WINE_FPS=$(median "${wine_fps[@]}")

# ---- 2. the program's own cost per frame ----

say "callgrind: $CALLGRIND_SHORT and $CALLGRIND_LONG frames (a few minutes)"
for frames in "$CALLGRIND_SHORT" "$CALLGRIND_LONG"; do
    valgrind --tool=callgrind --callgrind-out-file="$RESULTS/callgrind-$frames.out" \
        "$NATIVE_BENCH" --frames "$frames" --warmup 5 >"$GAME_LOG_DIR/callgrind-$frames.log" 2>&1
    callgrind_annotate --threshold=100 "$RESULTS/callgrind-$frames.out" >"$RESULTS/callgrind-$frames.txt"
    instructions_by_object "$RESULTS/callgrind-$frames.txt" >"$RESULTS/objects-$frames.txt"
done
CALLGRIND_FRAMES=$((CALLGRIND_LONG - CALLGRIND_SHORT))
per_frame_by_object "$RESULTS/objects-$CALLGRIND_SHORT.txt" "$RESULTS/objects-$CALLGRIND_LONG.txt" \
    "$CALLGRIND_FRAMES" >"$RESULTS/objects-per-frame.txt"
FRAME_INSTRUCTIONS=$(awk '{sum += $1} END {printf "%.0f", sum}' "$RESULTS/objects-per-frame.txt")
PROGRAM_INSTRUCTIONS=$(awk -v program="$NATIVE_BENCH" '$2 == program {printf "%.0f", $1}' "$RESULTS/objects-per-frame.txt")
PROGRAM_INSTRUCTIONS=${PROGRAM_INSTRUCTIONS:-0}

say "allocations: 1000 frames"
"$BUILD/Benchmarks/FrameAllocations" --frames 1000 --warmup "$WARMUP" >"$RESULTS/allocations.txt"

# ---- 3. start-up ----

say "start-up: $STARTUP_RUNS runs"
"$BUILD/Benchmarks/StartupBench" --runs "$STARTUP_RUNS" >"$RESULTS/startup.txt"

# ---- 4. loading at scale ----

say "loading: meshes of 10^3 to 10^7 vertices, a material of 255 uniforms"
"$BUILD/Benchmarks/LoadingBench" --benchmark_repetitions="$LOADING_REPETITIONS" \
    --benchmark_out="$RESULTS/loading.json" --benchmark_out_format=json >"$GAME_LOG_DIR/loading.log" 2>&1

# ---- the figures ----

gnuplot -e "native='$RESULTS/frame-times-native.txt'; wine='$RESULTS/frame-times-wine.txt'; output='$GAME_ROOT/Benchmarks/frame-times.png'" \
    "$BENCH_LIB/frame-times.gnuplot"

write_figures >"$RESULTS/figures.md"
echo
cat "$RESULTS/figures.md"
if [ "$UPDATE_README" = 1 ]; then
    replace_readme_section "$GAME_ROOT/README.md" "$RESULTS/figures.md"
    say "README.md updated"
fi
