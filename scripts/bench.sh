#!/usr/bin/env bash
# Builds and runs every benchmark on a virtual display and prints each figure as a ratio
# against a reference measured in the same run, the programs taking turns:
#   1. frame rate and frame pacing of the real frame loop against the same scene written with
#      GLFW (the peer) and against an apitrace replay of the game's own frames; the Windows
#      build under Wine against the native build;
#   2. the program's own instructions per frame against the frame's total (callgrind), and
#      heap allocations per frame in steady state;
#   3. start-up to the first presented frame against the peer and against a bare program that
#      only opens the window and the context, clears and presents (plus the scene's own
#      measured work), natively and under Wine; its parts and the counts of files read and
#      programs built against those of a scene whose every object loads its own copy of each
#      file and whose every material builds its own program;
#   4. loading at scale: the mesh and material loaders against a plain read and upload.
#
#   scripts/bench.sh [--quick] [--update-readme]
#
# --quick runs fewer frames and repetitions (a few minutes instead of about twenty).
# Results, logs and the frame-time plot go to build/bench/results/; only --update-readme
# changes tracked files: it writes Benchmarks/README.md and Benchmarks/frame-times.png.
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
    FRAMES=1000 TRACE_SHORT=100 REPEATS=1 RATE_TURNS=4 RATE_FRAMES=500
    CALLGRIND_SHORT=10 CALLGRIND_LONG=60 STARTUP_RUNS=3 LOADING_REPETITIONS=1
else
    FRAMES=10000 TRACE_SHORT=200 REPEATS=3 RATE_TURNS=30 RATE_FRAMES=1500
    CALLGRIND_SHORT=20 CALLGRIND_LONG=220 STARTUP_RUNS=15 LOADING_REPETITIONS=3
fi
WARMUP=50
TRACE_LONG=$((TRACE_SHORT + FRAMES))

source "$BENCH_LIB/figures.sh"
LOAD_BEFORE_RUN=$(cut -d' ' -f1-3 /proc/loadavg)
loads=()

# ---- tools and builds ----

"$GAME_ROOT/scripts/install-dependencies.sh"

mkdir -p "$RESULTS" "$GAME_LOG_DIR"
say "building the bench preset"
cmake --preset bench >"$GAME_LOG_DIR/configure.log" 2>&1 || die "configuring failed (see $GAME_LOG_DIR/configure.log)"
cmake --build "$BUILD" --target FrameBench FrameAllocations StartupBench LoadingBench Peer BareX11 SwapTimes \
    >"$GAME_LOG_DIR/build.log" 2>&1 || die "building failed (see $GAME_LOG_DIR/build.log)"
say "building the Windows frame benchmark and bare program"
cmake -S "$GAME_ROOT" -B "$WINDOWS_BUILD" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$GAME_ROOT/cmake/MinGW-w64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DGAME_BUILD_BENCHMARKS=ON -DGAME_BUILD_TESTS=OFF \
    >"$GAME_LOG_DIR/configure-windows.log" 2>&1 || die "configuring failed (see $GAME_LOG_DIR/configure-windows.log)"
cmake --build "$WINDOWS_BUILD" --target FrameBench BareWin32 GameData >"$GAME_LOG_DIR/build-windows.log" 2>&1 ||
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
PEER="$BUILD/Benchmarks/Peer"
STARTUP_BENCH="$BUILD/Benchmarks/StartupBench"
cd "$BUILD"  # data/ is beside the executables

say "the peer's first frame against the game's"
bash "$GAME_ROOT/Benchmarks/Peer/SameFirstFrame.sh" "$NATIVE_BENCH" "$PEER" >"$RESULTS/same-first-frame.txt" 2>&1 ||
    die "the peer does not draw the game's frame: $(cat "$RESULTS/same-first-frame.txt")"

# ---- 1. frame rate and pacing ----

# The replay's time includes loading the scene; two traces that differ only in their number
# of frames leave, in the difference, the cost of the frames alone.
say "apitrace: tracing $TRACE_SHORT and $TRACE_LONG frames"
for frames in "$TRACE_SHORT" "$TRACE_LONG"; do
    rm -f "$RESULTS/frames-$frames.trace"
    apitrace trace --api gl -o "$RESULTS/frames-$frames.trace" \
        "$NATIVE_BENCH" --frames "$frames" --warmup "$WARMUP" >"$GAME_LOG_DIR/trace-$frames.log" 2>&1
done

# The machine may be busy with other work: the game, the peer, the replays and Wine take
# turns, so that each ratio compares runs made at about the same time.
say "frame loop, peer, replays and Wine: $FRAMES frames after $WARMUP, $REPEATS times each"
for ((run = 1; run <= REPEATS; run++)); do
    loads+=("$(cut -d' ' -f1 /proc/loadavg)")
    "$NATIVE_BENCH" --frames "$FRAMES" --warmup "$WARMUP" --frame-times "$RESULTS/frame-times-game-$run.txt" \
        >"$RESULTS/frame-game-$run.txt"
    "$PEER" --frames "$FRAMES" --warmup "$WARMUP" --frame-times "$RESULTS/frame-times-peer-$run.txt" \
        >"$RESULTS/frame-peer-$run.txt"
    # The replays' frames are timed as the game times its own, from one present to the next;
    # the long one's times are kept.
    SWAP_TIMES_FILE="$RESULTS/swap-times-replay-short.txt" LD_PRELOAD="$BUILD/Benchmarks/libSwapTimes.so" \
        glretrace --benchmark "$RESULTS/frames-$TRACE_SHORT.trace" >"$RESULTS/replay-short-$run.txt" 2>&1
    SWAP_TIMES_FILE="$RESULTS/swap-times-replay-$run.txt" LD_PRELOAD="$BUILD/Benchmarks/libSwapTimes.so" \
        glretrace --benchmark "$RESULTS/frames-$TRACE_LONG.trace" >"$RESULTS/replay-long-$run.txt" 2>&1
    # Its first frames are the traced program's first frame and warm-up, and then the short trace's length.
    tail -n "$FRAMES" "$RESULTS/swap-times-replay-$run.txt" >"$RESULTS/frame-times-replay-$run.txt"
    (cd "$WINDOWS_BUILD" && wine Benchmarks/FrameBench.exe --frames "$FRAMES" --warmup "$WARMUP" \
        --frame-times frame-times-wine.txt) | tr -d '\r' >"$RESULTS/frame-wine-$run.txt"
    tr -d '\r' <"$WINDOWS_BUILD/frame-times-wine.txt" >"$RESULTS/frame-times-wine-$run.txt"
done
RENDERER=$(sed -n 's/^renderer //p' "$RESULTS/frame-game-1.txt")
GAME_FPS=$(median_of fps "$RESULTS"/frame-game-*.txt)
PEER_FPS=$(median_of fps "$RESULTS"/frame-peer-*.txt)
WINE_FPS=$(median_of fps "$RESULTS"/frame-wine-*.txt)
REPLAY_FRAMES=$(($(replay_frames "$RESULTS/replay-long-1.txt") - $(replay_frames "$RESULTS/replay-short-1.txt")))
replay_short=() replay_long=()
for ((run = 1; run <= REPEATS; run++)); do
    replay_short+=("$(replay_seconds "$RESULTS/replay-short-$run.txt")")
    replay_long+=("$(replay_seconds "$RESULTS/replay-long-$run.txt")")
done
REPLAY_SECONDS=$(calc "$(median "${replay_long[@]}") - $(median "${replay_short[@]}")")
REPLAY_FPS=$(calc "$REPLAY_FRAMES / $REPLAY_SECONDS")
for program in game peer replay; do
    for ((run = 1; run <= REPEATS; run++)); do
        pacing_of "$RESULTS/frame-times-$program-$run.txt" >"$RESULTS/pacing-$program-$run.txt"
    done
done

# This machine's speed drifts by more than the difference between the two programs from one
# run of several seconds to the next. Short runs in alternating order, each compared with its
# neighbour, cancel the drift: the figure is the median of the per-turn ratios.
say "frame rate: $RATE_TURNS turns of $RATE_FRAMES frames of the game and the peer, in alternating order"
fps_of_run() { "$@" --frames "$RATE_FRAMES" --warmup "$WARMUP" | awk '$1 == "fps" {print $2}'; }
: >"$RESULTS/rate-turns.txt"
for ((turn = 1; turn <= RATE_TURNS; turn++)); do
    if ((turn % 2)); then
        game_fps=$(fps_of_run "$NATIVE_BENCH") peer_fps=$(fps_of_run "$PEER")
    else
        peer_fps=$(fps_of_run "$PEER") game_fps=$(fps_of_run "$NATIVE_BENCH")
    fi
    echo "$game_fps $peer_fps $(calc "$game_fps / $peer_fps")" >>"$RESULTS/rate-turns.txt"
done
RATE_RATIO=$(median $(awk '{print $3}' "$RESULTS/rate-turns.txt"))
RATE_RATIO_QUARTILES=$(awk '{print $3}' "$RESULTS/rate-turns.txt" | sort -g |
    awk '{v[NR] = $1} END {print v[int(0.25 * (NR - 1)) + 1] "–" v[int(0.75 * (NR - 1)) + 1]}')
RATE_GAME_FPS=$(median $(awk '{print $1}' "$RESULTS/rate-turns.txt"))
RATE_PEER_FPS=$(median $(awk '{print $2}' "$RESULTS/rate-turns.txt"))
GAME_MEDIAN=$(median_of median "$RESULTS"/pacing-game-*.txt)
GAME_P99=$(median_of p99 "$RESULTS"/pacing-game-*.txt)
GAME_OVER=$(median_of over-twice-median "$RESULTS"/pacing-game-*.txt)
PEER_P99=$(median_of p99 "$RESULTS"/pacing-peer-*.txt)
REPLAY_P99=$(median_of p99 "$RESULTS"/pacing-replay-*.txt)
GAME_WORST=$(median_of worst "$RESULTS"/pacing-game-*.txt)
PEER_WORST=$(median_of worst "$RESULTS"/pacing-peer-*.txt)
REPLAY_WORST=$(median_of worst "$RESULTS"/pacing-replay-*.txt)

# ---- 2. the program's own cost per frame ----

# Counted instructions do not depend on how busy the machine is: the peer's are counted too,
# and those of the peer loading as the game does (--unshared: one program per material, one
# copy of each file per object).
say "callgrind: $CALLGRIND_SHORT and $CALLGRIND_LONG frames of the game and of the peer, shared and not (a few minutes)"
CALLGRIND_FRAMES=$((CALLGRIND_LONG - CALLGRIND_SHORT))
count_instructions() {  # count_instructions NAME COMMAND...: objects-per-frame-NAME.txt
    local name=$1 frames
    shift
    for frames in "$CALLGRIND_SHORT" "$CALLGRIND_LONG"; do
        valgrind --tool=callgrind --callgrind-out-file="$RESULTS/callgrind-$name-$frames.out" \
            "$@" --frames "$frames" --warmup 5 >"$GAME_LOG_DIR/callgrind-$name-$frames.log" 2>&1
        callgrind_annotate --threshold=100 "$RESULTS/callgrind-$name-$frames.out" >"$RESULTS/callgrind-$name-$frames.txt"
        instructions_by_object "$RESULTS/callgrind-$name-$frames.txt" >"$RESULTS/objects-$name-$frames.txt"
    done
    per_frame_by_object "$RESULTS/objects-$name-$CALLGRIND_SHORT.txt" "$RESULTS/objects-$name-$CALLGRIND_LONG.txt" \
        "$CALLGRIND_FRAMES" >"$RESULTS/objects-per-frame-$name.txt"
}
instructions_per_frame() { awk '{sum += $1} END {printf "%.0f", sum}' "$RESULTS/objects-per-frame-$1.txt"; }
count_instructions FrameBench "$NATIVE_BENCH"
count_instructions Peer "$PEER"
count_instructions PeerUnshared "$PEER" --unshared
cp "$RESULTS/objects-per-frame-FrameBench.txt" "$RESULTS/objects-per-frame.txt"
FRAME_INSTRUCTIONS=$(instructions_per_frame FrameBench)
PEER_FRAME_INSTRUCTIONS=$(instructions_per_frame Peer)
UNSHARED_PEER_FRAME_INSTRUCTIONS=$(instructions_per_frame PeerUnshared)
PROGRAM_INSTRUCTIONS=$(awk -v program="$NATIVE_BENCH" '$2 == program {printf "%.0f", $1}' "$RESULTS/objects-per-frame.txt")
PROGRAM_INSTRUCTIONS=${PROGRAM_INSTRUCTIONS:-0}

say "allocations: 1000 frames"
"$BUILD/Benchmarks/FrameAllocations" --frames 1000 --warmup "$WARMUP" >"$RESULTS/allocations.txt"

# ---- 3. start-up ----

say "start-up of the game, the peer and the bare programs, natively and under Wine: $STARTUP_RUNS turns"
for ((run = 1; run <= STARTUP_RUNS; run++)); do
    loads+=("$(cut -d' ' -f1 /proc/loadavg)")
    "$STARTUP_BENCH" --runs 1 >"$RESULTS/startup-game-$run.txt"
    "$STARTUP_BENCH" --runs 1 --program "$PEER" --frames 0 --warmup 0 >"$RESULTS/startup-peer-$run.txt"
    "$STARTUP_BENCH" --runs 1 --program "$PEER" --frames 0 --warmup 0 --unshared >"$RESULTS/startup-peer-unshared-$run.txt"
    "$STARTUP_BENCH" --runs 1 --program "$BUILD/Benchmarks/BareX11" >"$RESULTS/startup-bare-$run.txt"
    (cd "$WINDOWS_BUILD" &&
        "$STARTUP_BENCH" --runs 1 --program wine Benchmarks/FrameBench.exe --frames 0 --warmup 0 >"$RESULTS/startup-wine-game-$run.txt" &&
        "$STARTUP_BENCH" --runs 1 --program wine Benchmarks/BareWin32.exe >"$RESULTS/startup-wine-bare-$run.txt")
done
# One file of medians per program, in the benchmark's own "key value" form.
for program in game peer peer-unshared bare wine-game wine-bare; do
    medians_of_runs "$RESULTS"/startup-"$program"-[0-9]*.txt >"$RESULTS/startup-$program.txt"
done
startup_of() { value_of ms-to-first-frame "$RESULTS/startup-$1.txt"; }
GAME_STARTUP=$(startup_of game)
PEER_STARTUP=$(startup_of peer)
UNSHARED_PEER_STARTUP=$(startup_of peer-unshared)
BARE_STARTUP=$(startup_of bare)
WINE_GAME_STARTUP=$(startup_of wine-game)
WINE_BARE_STARTUP=$(startup_of wine-bare)
# The work that the scene itself asks for, as the game's start-up measured it: reading the
# files, compiling and linking, uploading; and the compiling that llvmpipe leaves to each
# program's first draw, which is what makes the first frame longer than a steady one.
SCENE_LOADING_WORK=$(awk '$1 ~ /^scene-ms-(files|compile|link|upload)$/ {sum += $2} END {printf "%.3f", sum}' "$RESULTS/startup-game.txt")
FIRST_DRAW_WORK=$(calc "$(value_of ms-first-frame "$RESULTS/startup-game.txt") - $GAME_MEDIAN")
SCENE_WORK=$(calc "$SCENE_LOADING_WORK + $FIRST_DRAW_WORK")
STARTUP_RATIO=$(calc "$GAME_STARTUP / ($BARE_STARTUP + $SCENE_WORK)")
WINE_STARTUP_RATIO=$(calc "$WINE_GAME_STARTUP / ($WINE_BARE_STARTUP + $SCENE_WORK)")
LOAD_DURING_RUN=$(printf '%s\n' "${loads[@]}" | sort -g | awk 'NR == 1 {low = $1} {high = $1} END {print low " to " high}')

# ---- 4. loading at scale ----

say "loading: meshes of 10^3 to 10^7 vertices, a material of 255 uniforms"
"$BUILD/Benchmarks/LoadingBench" --benchmark_repetitions="$LOADING_REPETITIONS" \
    --benchmark_out="$RESULTS/loading.json" --benchmark_out_format=json >"$GAME_LOG_DIR/loading.log" 2>&1

# ---- the figures ----

gnuplot -e "results='$RESULTS'; output='$RESULTS/frame-times.png'" "$BENCH_LIB/frame-times.gnuplot"
write_figures >"$RESULTS/figures.md"
echo
cat "$RESULTS/figures.md"
if [ "$UPDATE_README" = 1 ]; then
    write_benchmarks_readme "$RESULTS/figures.md" >"$GAME_ROOT/Benchmarks/README.md"
    cp "$RESULTS/frame-times.png" "$GAME_ROOT/Benchmarks/frame-times.png"
    say "Benchmarks/README.md and Benchmarks/frame-times.png updated"
fi
