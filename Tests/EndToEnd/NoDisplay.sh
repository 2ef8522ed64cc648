# Without an X display the program cannot make its window: it writes one line on standard
# error that says what it needed and which DISPLAY it tried, and ends with -1.
source "$(dirname "$0")/common.sh"
e2e_init "$@"

for display in "" ":$((RANDOM + 30000))"; do
    e2e_step "DISPLAY=\"$display\""
    log="$E2E_TMP/no-display.log"
    (cd "$E2E_WORKDIR" && DISPLAY=$display exec "$E2E_PROGRAM") >"$log" 2>&1
    code=$?
    [ "$code" = 255 ] || e2e_fail "exit code $code, expected 255 (-1)"
    [ "$(grep -c . "$log")" = 1 ] || e2e_fail "expected one line of output, got: $(cat "$log")"
    grep -q "X display.*DISPLAY=\"$display\"" "$log" || e2e_fail "the line does not name the display: $(cat "$log")"
done
