# Minimised, the game shows nothing, so it draws nothing: its loop waits for the next message
# and the program uses next to no processor time (drawing, it takes a whole core or more).
# Restored, it draws again, and the time it spent minimised does not move anything.
source "$(dirname "$0")/../EndToEnd/common.sh"
source "$(dirname "$0")/Scene.sh"
e2e_init "$@"

# Processor time of the program so far, in clock ticks (user and system).
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$GAME_PID/stat"; }
window_is_viewable() { xwininfo -id "$1" | grep -q 'Map State: IsViewable'; }

start_scene MinimisedWaits
BEFORE=$(picture_path before)
AFTER=$(picture_path after)
shoot_scene "$BEFORE"
shoot_still_scene "$BEFORE"

xdotool windowminimize --sync "$GAME_WINDOW" || e2e_fail "could not minimise the window"
sleep 0.5
e2e_step "minimised"
ticks_per_second=$(getconf CLK_TCK)
start=$(cpu_ticks)
sleep 2
used=$(( $(cpu_ticks) - start ))
e2e_step "$used ticks of processor time in 2 s minimised ($ticks_per_second a second)"
[ "$used" -le $((ticks_per_second / 5)) ] ||
    e2e_fail "minimised, the program used $used ticks of processor time in 2 s: it went on drawing"

focus_window "$GAME_WINDOW"
wait_until "$GAME_PID" "$E2E_SHORT_TIMEOUT_TENTHS" window_is_viewable "$CLIENT_WINDOW" ||
    e2e_fail "the window did not come back"
# A picture taken while the window manager is still bringing the window back fails.
sleep 0.5
shoot_scene "$AFTER"
shoot_still_scene "$AFTER"
pictures_match "$BEFORE" "$AFTER" || e2e_fail "the scene changed while minimised; see $BEFORE and $AFTER"
hold_key d 0.5
take_screenshot "$CLIENT_WINDOW" "$AFTER"
! pictures_match "$BEFORE" "$AFTER" || e2e_fail "restored, the game does not draw; see $BEFORE and $AFTER"
e2e_step "restored, it draws again"

wmctrl -i -c "$GAME_WINDOW"
expect_exit_code 0
