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

write_figures() {
    local cpu cores mesa
    cpu=$(lscpu | sed -n 's/^Model name: *//p' | head -n 1)
    cores=$(nproc)
    mesa=$(printf '%s' "$RENDERER" | sed -n 's/.*\(Mesa [0-9.]*\).*/\1/p')
    local startup="$RESULTS/startup.txt" allocations="$RESULTS/allocations.txt"

    local fps_ratio wine_ratio program_share
    fps_ratio=$(calc "$GAME_FPS / $REPLAY_FPS")
    wine_ratio=$(calc "$WINE_FPS / $GAME_FPS")
    program_share=$(calc "100 * $PROGRAM_INSTRUCTIONS / $FRAME_INSTRUCTIONS")

    echo "Measured by \`scripts/bench.sh\` on $(date -u +%Y-%m-%d): $cpu, $cores cores; $RENDERER."
    echo "Every ratio compares two measurements of the same run; $FRAMES frames after $WARMUP of warm-up, medians of $REPEATS runs."
    echo
    echo "| Figure | Measured | Reference | Ratio | Goal |"
    echo "|---|---|---|---|---|"
    echo "| Frame loop against an apitrace replay of the same frames | $(calc "$GAME_FPS") fps | $(calc "$REPLAY_FPS") fps | $(calc "$fps_ratio") | ≥ 0.95: $(goal "$fps_ratio" '>=' 0.95) |"
    echo "| \`FrameBench.exe\` under Wine against the native build | $(calc "$WINE_FPS") fps | $(calc "$GAME_FPS") fps | $(calc "$wine_ratio") | (no goal) |"
    echo "| Instructions per frame in the program's own code (callgrind) | $PROGRAM_INSTRUCTIONS | $FRAME_INSTRUCTIONS per frame in all | $(calc "$program_share")% | < 1%: $(goal "$program_share" '<' 1) |"
    echo "| Heap allocations per frame by the program, 1000 frames | $(value_of program-allocations-per-frame "$allocations") | (by the whole process: $(value_of process-allocations-per-frame "$allocations")) | | 0: $(goal "$(value_of program-allocations "$allocations")" '==' 0) |"
    echo
    echo "![Frame times]($(basename "$GAME_ROOT/Benchmarks")/frame-times.png)"
    echo
    echo "Instructions per frame by object (callgrind, the difference of $CALLGRIND_SHORT and $CALLGRIND_LONG frames, divided by $CALLGRIND_FRAMES):"
    echo
    echo "| Object | Instructions per frame | Share |"
    echo "|---|---|---|"
    awk -v total="$FRAME_INSTRUCTIONS" -v program="$NATIVE_BENCH" '
        $1 != 0 && (NR <= 7 || $2 == program) {
            name = $2
            sub(".*/", "", name)
            if ($2 == program) name = "the benchmark binary: the game and the platform layer"
            printf "| %s | %d | %.2f%% |\n", name, $1, 100 * $1 / total
        }' "$RESULTS/objects-per-frame.txt"
    echo
    echo "Start-up, from the process's start to its first presented frame (medians of $(value_of runs "$startup") runs):"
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
    echo "| **process start to the first presented frame** | **$(value_of ms-to-first-frame "$startup")** |"
    echo
    echo "| Done at start-up | Counted | Expected |"
    echo "|---|---|---|"
    local kind expected
    for kind in mesh-files:6 material-files:6 effect-files:6 shader-files:12 shaders-compiled:12 programs-linked:6 buffers-uploaded:12; do
        expected=${kind#*:}
        kind=${kind%:*}
        echo "| ${kind//-/ } | $(value_of "scene-$kind" "$startup" | cut -d. -f1) | $expected |"
    done
    echo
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
    echo
    cat "$BENCH_LIB/known-limits.md"
    echo
    echo "Run them again with \`scripts/bench.sh\` (\`--update-readme\` rewrites this section); the raw outputs are then in \`build/bench/results/\`."
}

# Replaces what stands between "<!-- benchmarks -->" and "<!-- /benchmarks -->" in $1 with the file $2.
replace_readme_section() {
    local readme=$1 section=$2
    grep -q '^<!-- benchmarks -->$' "$readme" && grep -q '^<!-- /benchmarks -->$' "$readme" ||
        die "$readme has no <!-- benchmarks --> ... <!-- /benchmarks --> markers"
    awk -v section="$section" '
        /^<!-- benchmarks -->$/ {print; while ((getline line < section) > 0) print line; skipping = 1; next}
        /^<!-- \/benchmarks -->$/ {skipping = 0}
        !skipping {print}' "$readme" >"$readme.new"
    mv "$readme.new" "$readme"
}
