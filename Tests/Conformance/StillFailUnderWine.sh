# Every case that KnownWineDifferences.txt leaves out of the Wine run fails under Wine, each
# run alone; and every line there takes at least one case. A case that Wine passes belongs in
# the Wine run, where it checks the Windows expectation against a second Win32. A case that
# has not ended after half a minute (a native case takes well under a second) has not passed.
#   bash StillFailUnderWine.sh <the known differences' patterns, joined by ':'> <wine> <conformance binary>...
set -u
PATTERNS=$1 WINE=$2
shift 2
IFS=: read -r -a patterns <<<"$PATTERNS"
LOG=$(mktemp)
trap 'rm -f "$LOG"' EXIT
FAILED=0
declare -A taken

cases_of() {
    "$WINE" "$1" --gtest_list_tests "--gtest_filter=$PATTERNS" 2>/dev/null | tr -d '\r' |
        awk '/^[^ ]/ { suite = $1 } /^  / { print suite $1 }'
}

for binary in "$@"; do
    for case in $(cases_of "$binary"); do
        for pattern in "${patterns[@]}"; do
            # shellcheck disable=SC2053
            [[ $case == $pattern ]] && taken[$pattern]=1
        done
        if timeout 30 "$WINE" "$binary" "--gtest_filter=$case" >"$LOG" 2>&1; then
            echo "FAIL: $case passes under Wine: take it out of KnownWineDifferences.txt (or narrow its pattern)"
            FAILED=1
        else
            echo "fails under Wine, as listed: $case"
        fi
    done
done
for pattern in "${patterns[@]}"; do
    [ -n "${taken[$pattern]:-}" ] || { echo "FAIL: $pattern takes no case of any conformance binary"; FAILED=1; }
done
exit $FAILED
