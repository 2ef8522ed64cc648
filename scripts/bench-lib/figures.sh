# Helpers of scripts/bench.sh (sourced): reading the benchmarks' outputs, the arithmetic of
# the ratios, and the Markdown that reports them.

# The value of a "key value" line.
value_of() { awk -v key="$1" '$1 == key {print $2; exit}' "$2"; }

median() { printf '%s\n' "$@" | sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

calc() { awk "BEGIN {printf \"%.6g\", $*}"; }

# "Rendered 250 frames in 0.69 secs, average of 361.3 fps"
replay_seconds() { sed -n 's/^Rendered [0-9]* frames in \([0-9.]*\) secs.*/\1/p' "$1"; }
replay_frames() { sed -n 's/^Rendered \([0-9]*\) frames in.*/\1/p' "$1"; }

# Self instructions per object from callgrind_annotate's function list: "count object".
instructions_by_object() {
    awk '
        /^-+$/ {next}
        /PROGRAM TOTALS/ {next}
        /^ *[0-9,]+ \([ 0-9.]+%\) / {
            count = $1; gsub(",", "", count)
            object = "(no object)"
            if (match($0, /\[[^][]*\]$/)) object = substr($0, RSTART + 1, RLENGTH - 2)
            sum[object] += count
        }
        END {for (object in sum) printf "%.0f %s\n", sum[object], object}' "$1"
}

# The difference of two runs per object, divided by the frames between them: "count object".
per_frame_by_object() {
    awk -v frames="$3" '
        FNR == NR {short[$2] = $1; next}
        {long[$2] = $1}
        END {
            for (object in long) printf "%.0f %s\n", (long[object] - short[object]) / frames, object
            for (object in short) if (!(object in long)) printf "%.0f %s\n", -short[object] / frames, object
        }' "$1" "$2" | sort -rn
}

# The median of one key over several "key value" files.
median_of() {
    local key=$1 file values=()
    shift
    for file in "$@"; do values+=("$(value_of "$key" "$file")"); done
    median "${values[@]}"
}

# The lowest and the highest value of one key over several files: "low–high".
range_of() {
    local key=$1
    shift
    local file
    for file in "$@"; do value_of "$key" "$file"; done | sort -g | awk 'NR == 1 {low = $1} {high = $1} END {print low "–" high}'
}

# Every key of several "key value" files with the median of its values.
medians_of_runs() {
    local key
    for key in $(cat "$@" | awk 'NF == 2 {print $1}' | sort -u); do
        echo "$key $(median_of "$key" "$@")"
    done
}

# Pacing figures of a "frame ms" file, as the frame recorder computes them: the median, the
# 99th percentile (the value at rank 0.99 (n - 1) of the sorted times), the worst frame, and
# the frames that took more than twice the median.
pacing_of() {
    sort -g -k 2 "$1" | awk '
        {v[NR] = $2}
        END {
            median = v[int(0.5 * (NR - 1)) + 1]
            over = 0
            for (i = 1; i <= NR; i++) if (v[i] > 2 * median) over++
            printf "frames %d\nmedian %.4f\np99 %.4f\nworst %.4f\nover-twice-median %d\n", NR, median, v[int(0.99 * (NR - 1)) + 1], v[NR], over
        }'
}

# Who calls the code that callgrind finds in no object file ("???"): each such function's own
# instructions go to the object that calls it most, and the object with the largest share is
# named with that share ("swrast_dri.so, 99.9%"). From callgrind_annotate's caller tree, which
# lists each function's callers, with the cost of their calls, above the function itself.
caller_of_unnamed_code() {
    callgrind_annotate --tree=caller --threshold=100 "$1" | awk '
        / < / {
            cost = $1; gsub(",", "", cost)
            object = "(none)"
            if (match($0, /\[[^][]*\]$/)) object = substr($0, RSTART + 1, RLENGTH - 2)
            sub(".*/", "", object)
            if (object != "???" && cost > topCost) {topCost = cost; top = object}
            next
        }
        / \* / {
            if ($0 ~ /\[\?\?\?\]$/ && top != "") {own = $1; gsub(",", "", own); by[top] += own; total += own}
            top = ""; topCost = 0
            next
        }
        END {
            for (object in by) if (by[object] > best) {best = by[object]; name = object}
            if (total > 0) printf "%s, %.1f%% of its instructions\n", name, 100 * best / total
        }'
}

goal() {  # goal VALUE OPERATOR LIMIT; a value that is not a finite number was not measured
    if ! printf '%s' "$1" | grep -Eq '^-?[0-9]+(\.[0-9]+)?(e[-+]?[0-9]+)?$'; then
        echo "**not measured**"
    elif awk "BEGIN {exit !($1 $2 $3)}"; then
        echo "meets"
    else
        echo "**misses**"
    fi
}

# The loading benchmark's median real time (µs) and time per vertex (ns) of one run name.
loading_value() {  # loading_value RUN_NAME FIELD
    jq -r --arg name "$1" --arg field "$2" '
        [.benchmarks[] | select(.run_name == $name)
         | select(.run_type == "iteration" or .aggregate_name == "median")]
        | (if length > 1 then map(select(.run_type == "aggregate")) else . end) | .[0]
        | if $field == "ns_per_vertex" then .s_per_vertex * 1e9 else .[$field] end' "$RESULTS/loading.json"
}

# A row of the main table: figure, measured, reference, ratio (measured / reference), goal.
ratio_row() {  # ratio_row FIGURE MEASURED REFERENCE UNIT OPERATOR LIMIT
    local ratio symbol
    ratio=$(calc "$2 / $3")
    case "$5" in '>=') symbol=≥ ;; '<=') symbol=≤ ;; *) symbol=$5 ;; esac
    echo "| $1 | $(calc "$2")$4 | $(calc "$3")$4 | $ratio | $symbol $6: $(goal "$ratio" "$5" "$6") |"
}

write_frame_figures() {
    local allocations="$RESULTS/allocations.txt" program_share
    program_share=$(calc "100 * $PROGRAM_INSTRUCTIONS / $FRAME_INSTRUCTIONS")
    echo "| Figure | Measured | Reference | Ratio | Goal |"
    echo "|---|---|---|---|---|"
    echo "| Frame rate: the game against the peer, the median of $RATE_TURNS per-turn ratios (the middle half $RATE_RATIO_QUARTILES) | $(calc "$RATE_GAME_FPS") fps | $(calc "$RATE_PEER_FPS") fps | $RATE_RATIO | ≥ 1.0: $(goal "$RATE_RATIO" '>=' 1.0) |"
    echo "| — the same over the $REPEATS long runs below (medians) | $(calc "$GAME_FPS") fps | $(calc "$PEER_FPS") fps | $(calc "$GAME_FPS / $PEER_FPS") | (the drift of the machine between runs is in it) |"
    ratio_row "Frame rate: the game against an apitrace replay of its frames" "$GAME_FPS" "$REPLAY_FPS" " fps" '>=' 0.95
    local instructions_ratio
    instructions_ratio=$(calc "$FRAME_INSTRUCTIONS / $PEER_FRAME_INSTRUCTIONS")
    echo "| Instructions per frame (callgrind), the same goal without the machine's load: the game against the peer | $FRAME_INSTRUCTIONS | $PEER_FRAME_INSTRUCTIONS | $instructions_ratio | ≤ 1.0: $(goal "$instructions_ratio" '<=' 1.0) |"
    echo "| — what the game's one program per material costs: the peer loading as the game does (\`--unshared\`) against the peer | $UNSHARED_PEER_FRAME_INSTRUCTIONS | $PEER_FRAME_INSTRUCTIONS | $(calc "$UNSHARED_PEER_FRAME_INSTRUCTIONS / $PEER_FRAME_INSTRUCTIONS") | (no goal: how the game loads) |"
    echo "| — the game against the peer loading as the game does | $FRAME_INSTRUCTIONS | $UNSHARED_PEER_FRAME_INSTRUCTIONS | $(calc "$FRAME_INSTRUCTIONS / $UNSHARED_PEER_FRAME_INSTRUCTIONS") | ≤ 1.0: $(goal "$(calc "$FRAME_INSTRUCTIONS / $UNSHARED_PEER_FRAME_INSTRUCTIONS")" '<=' 1.0) |"
    echo "| \`FrameBench.exe\` under Wine against the native build | $(calc "$WINE_FPS") fps | $(calc "$GAME_FPS") fps | $(calc "$WINE_FPS / $GAME_FPS") | (no goal) |"
    ratio_row "Frame time, 99th percentile: the game against the replay" "$GAME_P99" "$REPLAY_P99" " ms" '<=' 1.1
    ratio_row "Frame time, 99th percentile: the game against the peer" "$GAME_P99" "$PEER_P99" " ms" '<=' 1.1
    echo "| Worst frame: the game against the replay | $GAME_WORST ms | $REPLAY_WORST ms | $(calc "$GAME_WORST / $REPLAY_WORST") | (the goal is the next row) |"
    echo "| Worst frame: the game against the peer | $GAME_WORST ms | $PEER_WORST ms | $(calc "$GAME_WORST / $PEER_WORST") | (the goal is the next row) |"
    echo "| The game's frames over twice its median ($(calc "$GAME_MEDIAN") ms) | $GAME_OVER | | | 0: $(goal "$GAME_OVER" '==' 0) |"
    echo "| Instructions per frame in the program's own code (callgrind) | $PROGRAM_INSTRUCTIONS | $FRAME_INSTRUCTIONS per frame in all | $(calc "$program_share")% | < 1%: $(goal "$program_share" '<' 1) |"
    echo "| Heap allocations per frame by the program, 1000 frames | $(value_of program-allocations-per-frame "$allocations") | (by the whole process: $(value_of process-allocations-per-frame "$allocations")) | | 0: $(goal "$(value_of program-allocations "$allocations")" '==' 0) |"
    echo
    echo "Frame pacing over $FRAMES frames after $WARMUP of warm-up (medians of $REPEATS runs; each frame from one present to the next):"
    echo
    echo "| Program | Median ms | 99th percentile ms | Worst ms | Frames over twice the median |"
    echo "|---|---|---|---|---|"
    local program label
    for program in game:"the game" peer:"the peer (GLFW)" replay:"apitrace replay of the game's frames"; do
        label=${program#*:}
        program=${program%%:*}
        echo "| $label | $(median_of median "$RESULTS"/pacing-"$program"-*.txt) | $(median_of p99 "$RESULTS"/pacing-"$program"-*.txt) | $(median_of worst "$RESULTS"/pacing-"$program"-*.txt) | $(median_of over-twice-median "$RESULTS"/pacing-"$program"-*.txt) |"
    done
    echo
    echo "![Frame times of the first run](frame-times.png)"
}

write_callgrind_figures() {
    local unnamed_callers
    unnamed_callers=$(caller_of_unnamed_code "$RESULTS/callgrind-FrameBench-$CALLGRIND_LONG.out")
    echo "Instructions per frame by object (callgrind, the difference of $CALLGRIND_SHORT and $CALLGRIND_LONG frames, divided by $CALLGRIND_FRAMES):"
    echo
    echo "| Object | Instructions per frame | Share |"
    echo "|---|---|---|"
    awk -v total="$FRAME_INSTRUCTIONS" -v program="$NATIVE_BENCH" -v unnamed="$unnamed_callers" '
        $1 != 0 && (NR <= 7 || $2 == program) {
            name = $2
            sub(".*/", "", name)
            if ($2 == program) name = "the benchmark binary: the game and the platform layer"
            # Machine code in anonymous memory: what llvmpipe compiles with LLVM at run time.
            if ($2 == "???") name = "code in no object file: the shaders that llvmpipe compiles at run time (called from " unnamed ")"
            printf "| %s | %d | %.2f%% |\n", name, $1, 100 * $1 / total
        }' "$RESULTS/objects-per-frame.txt"
}

write_startup_figures() {
    local startup="$RESULTS/startup-game.txt"
    echo "Start-up, from the process's start to its first presented frame (medians of $STARTUP_RUNS turns):"
    echo
    echo "| Figure | Measured ms | Reference ms | Ratio | Goal |"
    echo "|---|---|---|---|---|"
    echo "| The game against the peer | $GAME_STARTUP | $PEER_STARTUP | $(calc "$GAME_STARTUP / $PEER_STARTUP") | ≤ 1.0: $(goal "$(calc "$GAME_STARTUP / $PEER_STARTUP")" '<=' 1.0) |"
    echo "| — what the game's one program per material and one copy of each file per object cost: the peer loading as the game does (\`--unshared\`) against the peer | $UNSHARED_PEER_STARTUP | $PEER_STARTUP | $(calc "$UNSHARED_PEER_STARTUP / $PEER_STARTUP") | (no goal: how the game loads) |"
    echo "| — the game against the peer loading as the game does | $GAME_STARTUP | $UNSHARED_PEER_STARTUP | $(calc "$GAME_STARTUP / $UNSHARED_PEER_STARTUP") | ≤ 1.0: $(goal "$(calc "$GAME_STARTUP / $UNSHARED_PEER_STARTUP")" '<=' 1.0) |"
    echo "| The game against the bare program ($BARE_STARTUP) and the scene's own work ($SCENE_WORK: reading files, compiling, linking and uploading $SCENE_LOADING_WORK; the driver's compiling at the first draws, the first frame's excess over a steady frame, $FIRST_DRAW_WORK) | $GAME_STARTUP | $(calc "$BARE_STARTUP + $SCENE_WORK") | $STARTUP_RATIO | ≤ 1.1: $(goal "$STARTUP_RATIO" '<=' 1.1) |"
    echo "| \`FrameBench.exe\` under Wine against the bare Windows program under Wine ($WINE_BARE_STARTUP) and the scene's own work (measured natively) | $WINE_GAME_STARTUP | $(calc "$WINE_BARE_STARTUP + $SCENE_WORK") | $WINE_STARTUP_RATIO | ≤ 1.1: $(goal "$WINE_STARTUP_RATIO" '<=' 1.1) |"
    echo
    echo "The game's start-up by phase:"
    echo
    echo "| Phase | ms |"
    echo "|---|---|"
    echo "| process start to \`main\` (loading the libraries) | $(value_of ms-to-main "$startup") |"
    echo "| window class and main window | $(value_of ms-window "$startup") |"
    echo "| rendering context and the OpenGL entry points | $(value_of ms-context "$startup") |"
    echo "| the scene: six objects loaded | $(value_of ms-scene "$startup") |"
    echo "| — of which reading data and shader files | $(value_of scene-ms-files "$startup") |"
    echo "| — of which compiling shaders | $(value_of scene-ms-compile "$startup") |"
    echo "| — of which linking programs | $(value_of scene-ms-link "$startup") |"
    echo "| — of which uploading buffers | $(value_of scene-ms-upload "$startup") |"
    echo "| the first frame (the driver builds its shader variants at the first draws) | $(value_of ms-first-frame "$startup") |"
    echo "| **process start to the first presented frame** | **$GAME_STARTUP** |"
    echo
    echo "| Done at start-up (each object loads its own copy of its files; each material builds its own program) | Counted | Expected |"
    echo "|---|---|---|"
    local kind expected
    for kind in mesh-files:6 material-files:6 effect-files:6 shader-files:12 shaders-compiled:12 programs-linked:6 buffers-uploaded:12; do
        expected=${kind#*:}
        kind=${kind%:*}
        echo "| ${kind//-/ } | $(value_of "scene-$kind" "$startup" | cut -d. -f1) | $expected |"
    done
}

write_loading_figures() {
    echo "Loading: \`Mesh::ReadMeshFile\` + \`Mesh::Create\` against one \`fread\` of the same file and one \`glBufferData\` of it:"
    echo
    echo "| Vertices | Mesh, ns per vertex | Raw, ns per vertex | Ratio | Goal ≤ 1.1 |"
    echo "|---|---|---|---|---|"
    local vertices mesh raw ratio
    for vertices in 1000 10000 100000 1000000 10000000; do
        mesh=$(loading_value "mesh/$vertices/real_time" ns_per_vertex)
        raw=$(loading_value "raw-mesh/$vertices/real_time" ns_per_vertex)
        [ "$mesh" = null ] && continue
        ratio=$(calc "$mesh / $raw")
        echo "| $vertices | $(calc "$mesh") | $(calc "$raw") | $ratio | $(goal "$ratio" '<=' 1.1) |"
    done
    local material raw_material whole
    material=$(loading_value "material/manual_time" real_time)
    raw_material=$(loading_value "raw-material/manual_time" real_time)
    whole=$(loading_value "material-whole/real_time" real_time)
    ratio=$(calc "$material / $raw_material")
    echo
    echo "A material of 255 vec4 uniforms: the Material's own part of \`Material::Load\` (its Effect's read and build, $(calc "$whole - $material") µs, taken out) $(calc "$material") µs, against one \`fread\` and 255 \`glGetUniformLocation\` on a freshly linked program with the same uniforms $(calc "$raw_material") µs: ratio $ratio, goal ≤ 1.1: $(goal "$ratio" '<=' 1.1)."
}

# What limits each figure, worked out from this run's own numbers.
write_analysis() {
    local startup="$RESULTS/startup-game.txt" unshared="$RESULTS/startup-peer-unshared.txt"
    local share extra loading_cost ours rest programs peer_programs
    share=$(calc "100 * $PROGRAM_INSTRUCTIONS / $FRAME_INSTRUCTIONS")
    extra=$(calc "$FRAME_INSTRUCTIONS - $PEER_FRAME_INSTRUCTIONS")
    loading_cost=$(calc "$UNSHARED_PEER_FRAME_INSTRUCTIONS - $PEER_FRAME_INSTRUCTIONS")
    ours=$(calc "$FRAME_INSTRUCTIONS - $UNSHARED_PEER_FRAME_INSTRUCTIONS")
    rest=$(calc "$GAME_STARTUP - $BARE_STARTUP - $SCENE_WORK")
    programs=$(value_of scene-programs-linked "$startup" | cut -d. -f1)
    peer_programs=$(value_of programs-built "$RESULTS/startup-peer.txt" | cut -d. -f1)
    echo "What limits the figures in this run:"
    echo
    local fastest_game slowest_peer spread
    fastest_game=$(for file in "$RESULTS"/frame-game-*.txt; do value_of fps "$file"; done | sort -g | tail -n 1)
    slowest_peer=$(for file in "$RESULTS"/frame-peer-*.txt; do value_of fps "$file"; done | sort -g | head -n 1)
    if awk "BEGIN {exit !($fastest_game < $slowest_peer)}"; then
        spread="the game's fastest run is slower than the peer's slowest, so the difference is not the machine's"
    else
        spread="the runs overlap: on this machine the spread of one program is as large as the difference"
    fi
    echo "- **Frame rate.** In the $RATE_TURNS short turns the game drew $(awk '{print $1}' "$RESULTS/rate-turns.txt" | sort -g | awk 'NR == 1 {low = $1} {high = $1} END {print low "–" high}') fps and the peer"
    echo "  $(awk '{print $2}' "$RESULTS/rate-turns.txt" | sort -g | awk 'NR == 1 {low = $1} {high = $1} END {print low "–" high}') fps; the game's ratio to the peer of the same turn was $RATE_RATIO_QUARTILES in the middle half"
    echo "  of the turns. In the long runs the game drew $(range_of fps "$RESULTS"/frame-game-*.txt) fps and the peer"
    echo "  $(range_of fps "$RESULTS"/frame-peer-*.txt) fps: $spread."
    echo "  Counted, which the load does not change, the game's frame takes $extra"
    echo "  instructions more than the peer's ($(calc "$FRAME_INSTRUCTIONS / $PEER_FRAME_INSTRUCTIONS")). Of those, $loading_cost are what the game's one program per"
    echo "  material costs in Mesa ($programs programs against the peer's $peer_programs: the driver switches and validates a program at"
    echo "  every draw, and copies its constants): the peer loading as the game does (\`--unshared\`) takes"
    echo "  them too. The other $ours are the game's: its own code is $PROGRAM_INSTRUCTIONS instructions a frame ($share%),"
    echo "  rebuilding the view and the projection for every object it draws, and the platform"
    echo "  layer's message queue and key reads. Against the replay: $(calc "$GAME_FPS / $REPLAY_FPS")."
    echo "- **Frame pacing.** 99th percentiles: the game $GAME_P99 ms, the replay $REPLAY_P99 ms, the peer $PEER_P99 ms;"
    echo "  frames over twice the median: the game $GAME_OVER, the replay $(median_of over-twice-median "$RESULTS"/pacing-replay-*.txt), the peer $(median_of over-twice-median "$RESULTS"/pacing-peer-*.txt). A slow frame that the"
    echo "  replay and the peer show as often as the game is the machine's (other processes taking the cores"
    echo "  llvmpipe's threads run on), not the frame loop's; the load average was $LOAD_DURING_RUN during the run."
    echo "- **Start-up.** The game needs $GAME_STARTUP ms, the peer $PEER_STARTUP ms, the peer loading as the game does"
    echo "  $UNSHARED_PEER_STARTUP ms, and the bare program $BARE_STARTUP ms. The scene's own work is $SCENE_WORK ms, which"
    echo "  leaves $rest ms beyond what the bare program does (the game's window and context phases are"
    echo "  $(value_of ms-window "$startup") and $(value_of ms-context "$startup") ms). The game's first frame takes $(value_of ms-first-frame "$startup") ms (the peer's $(value_of ms-first-frame "$RESULTS/startup-peer.txt") ms, the"
    echo "  unshared peer's $(value_of ms-first-frame "$unshared") ms) against a steady frame's $GAME_MEDIAN ms: llvmpipe compiles each program's"
    echo "  shaders to machine code at the program's first draw. Loading the scene takes the peer"
    echo "  $(value_of ms-scene "$RESULTS/startup-peer.txt") ms shared and $(value_of ms-scene "$unshared") ms unshared. The game's one program per material and one copy"
    echo "  of each file per object cost the peer $(calc "$UNSHARED_PEER_STARTUP - $PEER_STARTUP") ms of start-up, $(calc "$(value_of ms-first-frame "$unshared") - $(value_of ms-first-frame "$RESULTS/startup-peer.txt")") ms of it at the first frame."
    echo "  Under Wine, $WINE_GAME_STARTUP ms against $WINE_BARE_STARTUP ms for the bare Windows program; most of either is"
    echo "  Wine starting its process."
}

write_figures() {
    local cpu
    cpu=$(lscpu | sed -n 's/^Model name: *//p' | head -n 1)
    echo "Measured by \`scripts/bench.sh\` on $(date -u +%Y-%m-%d): $cpu, $(nproc) cores, load averages $LOAD_BEFORE_RUN at the start; $RENDERER."
    echo "Every ratio compares two measurements of the same run, the programs taking turns; medians of $REPEATS runs of $FRAMES frames after $WARMUP of warm-up, and for the frame rate against the peer, $RATE_TURNS turns of $RATE_FRAMES frames."
    echo "The peer's first frame against the game's: $(cat "$RESULTS/same-first-frame.txt")."
    echo
    write_frame_figures
    echo
    write_callgrind_figures
    echo
    write_startup_figures
    echo
    write_loading_figures
    echo
    write_analysis
}

# Benchmarks/README.md: what the benchmarks measure, how to run them, and this run's figures.
write_benchmarks_readme() {
    cat "$BENCH_LIB/readme-head.md"
    echo
    cat "$1"
}
