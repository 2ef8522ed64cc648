# Minimised, the game shows nothing, so it draws nothing: its loop waits for the next message
# and the program uses next to no processor time (drawing, it takes a whole core or more).
# Restored, it draws again, and the time it spent minimised does not move anything.
source "$(dirname "$0")/../EndToEnd/common.sh"
source "$(dirname "$0")/Scene.sh"
e2e_init "$@"

window_is_viewable() { xwininfo -id "$1" | grep -q 'Map State: IsViewable'; }

# Idle: at most a tenth of a second of processor time in the last second. Drawing takes a
# whole core, or whatever share of one a busy machine leaves it, far more than that.
TICKS_PER_SECOND=$(getconf CLK_TCK)
USED_IN_A_SECOND=
program_is_idle() {
    local start
    start=$(game_processor_ticks)
    sleep 1
    USED_IN_A_SECOND=$(($(game_processor_ticks) - start))
    [ "$USED_IN_A_SECOND" -le $((TICKS_PER_SECOND / 10)) ]
}

picture_differs() { capture_window "$CLIENT_WINDOW" "$2" && ! pictures_match "$1" "$2"; }

start_scene MinimisedWaits
BEFORE=$(picture_path before)
AFTER=$(picture_path after)
shoot_scene "$BEFORE"
shoot_still_scene "$BEFORE"

xdotool windowminimize --sync "$GAME_WINDOW" || e2e_fail "could not minimise the window"
e2e_step "minimised"
wait_until "$GAME_PID" "$E2E_TIMEOUT_TENTHS" program_is_idle ||
    e2e_fail "minimised, the program went on drawing: $USED_IN_A_SECOND ticks of processor time in the last second ($TICKS_PER_SECOND a second)"
e2e_step "idle: $USED_IN_A_SECOND ticks of processor time in a second minimised ($TICKS_PER_SECOND a second)"

focus_window "$GAME_WINDOW"
wait_until "$GAME_PID" "$E2E_TIMEOUT_TENTHS" window_is_viewable "$CLIENT_WINDOW" ||
    e2e_fail "the window did not come back"
shoot_scene "$AFTER"
shoot_still_scene "$AFTER"
pictures_match "$BEFORE" "$AFTER" || e2e_fail "the scene changed while minimised; see $BEFORE and $AFTER"
hold_key d 0.5
wait_until "$GAME_PID" "$E2E_TIMEOUT_TENTHS" picture_differs "$BEFORE" "$AFTER" ||
    e2e_fail "restored, the game does not draw; see $BEFORE and $AFTER"
e2e_step "restored, it draws again"

wmctrl -i -c "$GAME_WINDOW"
expect_exit_code 0
