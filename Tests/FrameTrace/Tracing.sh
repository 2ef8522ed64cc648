# Functions of the frame trace scenario, sourced after Tests/EndToEnd/common.sh.

# launch_traced_game <trace file>: as launch_game, with the program under apitrace.
# GAME_PID is apitrace's, which ends with the program and gives its exit code.
launch_traced_game() {
    launch_game apitrace trace --api gl --output "$1"
}

# trace_has_swaps <trace> <n>: the part of the trace written so far holds n buffer swaps.
trace_has_swaps() {
    [ -s "$1" ] || return 1
    [ "$(apitrace dump --grep='SwapBuffers' "$1" 2>/dev/null | grep -c 'SwapBuffers(')" -ge "$2" ]
}

# mesh_index_count <mesh file>: the index count in the file's header (bytes 4 to 7).
mesh_index_count() {
    od -An -tu4 --endian=little -j4 -N4 "$1" | tr -d ' '
}

# write_expectations <scene table> <working directory> <output>: one line per object for
# CheckFrames.awk, with the index count of its mesh file. With GAME_ASSET_BUILDER, the
# table's flags and colours and the counts must agree with what AssetBuilder reads in the files.
write_expectations() {
    local table=$1 workdir=$2 output=$3 name mesh material flags colour position count
    : >"$output"
    while read -r name mesh material flags colour position; do
        case $name in '#'* | '') continue ;; esac
        [ -f "$workdir/$mesh" ] || e2e_fail "no mesh file $workdir/$mesh"
        count=$(mesh_index_count "$workdir/$mesh")
        [ -n "$count" ] || e2e_fail "cannot read the index count of $workdir/$mesh"
        [ -n "${GAME_ASSET_BUILDER:-}" ] && agree_with_asset_builder "$workdir" "$name" "$mesh" "$material" "$flags" "$colour" "$count"
        printf '%s %s %s %s %s\n' "$name" "$flags" "$colour" "$position" "$count" >>"$output"
    done <"$table"
    e2e_step "the scene: $(awk '{ printf "%s%s %s indices", (NR > 1 ? ", " : ""), $1, $5 }' "$output")"
}

agree_with_asset_builder() {
    local workdir=$1 name=$2 mesh=$3 material=$4 flags=$5 colour=$6 count=$7 report effect
    report=$(cd "$workdir" && "$GAME_ASSET_BUILDER" inspect "$mesh") || e2e_fail "AssetBuilder inspect $mesh failed: $report"
    grep -q "^  [0-9]* vertices, $count indices" <<<"$report" ||
        e2e_fail "$mesh: the header says $count indices, AssetBuilder inspect says: $report"
    report=$(cd "$workdir" && "$GAME_ASSET_BUILDER" inspect "$material") || e2e_fail "AssetBuilder inspect $material failed: $report"
    grep -q "^  g_Color: vec4 ($(sed 's/,/, /g' <<<"$colour"))\$" <<<"$report" ||
        e2e_fail "$name: the scene table gives g_Color $colour, but AssetBuilder inspect $material says: $report"
    effect=$(awk '/^  effect: / { print $2 }' <<<"$report")
    report=$(cd "$workdir" && "$GAME_ASSET_BUILDER" inspect "$effect") || e2e_fail "AssetBuilder inspect $effect failed: $report"
    grep -q "^  render states: $flags\\b" <<<"$report" ||
        e2e_fail "$name: the scene table gives the effect flags $flags, but AssetBuilder inspect $effect says: $report"
}

# apitrace leaks follows only buffers, textures, frame and render buffers (the checker
# follows programs, shaders and vertex arrays too); whatever it reports fails the scenario.
# It is a Python script of apitrace's (the package brings Python): a leaks check that cannot
# run checks nothing, so that fails the scenario too.
check_leaks_report() {
    local trace=$1 report status
    report=$(apitrace leaks "$trace" 2>&1)
    status=$?
    if [ $status -ne 0 ] && ! grep -q 'was not destroyed' <<<"$report"; then
        e2e_fail "apitrace leaks could not run (exit code $status): $report"
    fi
    [ -z "$report" ] || e2e_fail "apitrace leaks reports: $report"
    e2e_step "apitrace leaks reports nothing"
}

# swap_draws_mutation <k> <k+1>: an awk program that exchanges the k-th and the next draw
# (from glUseProgram to glDrawElements) of the first frame after the first swap.
swap_draws_mutation() {
    cat <<EOF
/SwapBuffers\\(/ { swaps++ }
swaps == 1 && /glUseProgram\\(/ { draw++ }
swaps == 1 && draw == $1 { held = held \$0 "\\n"; next }
swaps == 1 && draw == $2 && /glDrawElements\\(/ { print; printf "%s", held; held = ""; next }
{ print }
EOF
}

# checker_rejects <dump> <fault> <awk mutation> <text the report must contain>
# The mutation gets lastSwap, the line number of the dump's last swap.
checker_rejects() {
    local dump=$1 fault=$2 mutation=$3 wanted=$4 report
    local lastSwap
    lastSwap=$(grep -n "SwapBuffers(" "$dump" | tail -n 1 | cut -d: -f1)
    awk -v lastSwap="$lastSwap" "$mutation" "$dump" >"$E2E_TMP/mutated.dump"
    cmp -s "$dump" "$E2E_TMP/mutated.dump" && e2e_fail "the mutation for $fault changed nothing"
    if report=$(awk -v expectations="$EXPECTATIONS" -f "$HERE/CheckFrames.awk" "$E2E_TMP/mutated.dump" 2>&1); then
        e2e_fail "the checker accepts $fault: $report"
    fi
    grep -qF -- "$wanted" <<<"$report" ||
        e2e_fail "the checker rejects $fault, but without \"$wanted\": $report"
    e2e_step "rejected: $fault ($(grep -m1 -F -- "$wanted" <<<"$report" | cut -c1-240))"
}
