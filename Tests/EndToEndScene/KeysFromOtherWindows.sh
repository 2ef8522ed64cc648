# The keyboard's state is global, but keys typed into another program are not the game's:
# with another window in front, holding D moves nothing; back in the game, it moves the
# pyramid again.
source "$(dirname "$0")/../EndToEnd/common.sh"
source "$(dirname "$0")/Scene.sh"
e2e_init "$@"

start_scene KeysFromOtherWindows
BEFORE=$(picture_path before)
ELSEWHERE=$(picture_path elsewhere)
AFTER=$(picture_path after)
shoot_scene "$BEFORE"
shoot_still_scene "$BEFORE"

OTHER_TITLE="Another program"
xmessage -title "$OTHER_TITLE" -geometry 300x80+900+700 "typing here" >/dev/null 2>&1 &
OTHER_PID=$!
trap 'kill "$OTHER_PID" 2>/dev/null; e2e_cleanup' EXIT
wait_until "$GAME_PID" "$E2E_SHORT_TIMEOUT_TENTHS" window_titled_exists "$OTHER_TITLE" ||
    e2e_fail "the other program's window did not appear"
OTHER_WINDOW=$(windows_titled "$OTHER_TITLE" | tail -n 1)
focus_window "$OTHER_WINDOW"
e2e_step "another program's window has the focus"

xdotool keydown d || e2e_fail "could not press d"
sleep 1
xdotool keyup d || e2e_fail "could not release d"
shoot_still_scene "$ELSEWHERE"
pictures_match "$BEFORE" "$ELSEWHERE" ||
    e2e_fail "holding D in another program's window changed the scene ($(changed_box "$BEFORE" "$ELSEWHERE")); see $BEFORE and $ELSEWHERE"
e2e_step "holding D in the other window moved nothing"

hold_key d 1
shoot_still_scene "$AFTER"
! pictures_match "$BEFORE" "$AFTER" || e2e_fail "holding D in the game moved nothing; see $BEFORE and $AFTER"
e2e_step "holding D in the game moved the pyramid ($(changed_box "$BEFORE" "$AFTER"))"

kill "$OTHER_PID" 2>/dev/null
wmctrl -i -c "$GAME_WINDOW"
expect_exit_code 0
