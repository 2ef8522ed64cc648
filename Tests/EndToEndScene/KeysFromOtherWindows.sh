# The keyboard's state is global, but keys typed into another program are not the game's:
# with another window in front, holding D moves nothing; back in the game, it moves the
# pyramid again. The other program is one whose keys the game's keyboard state sees: any X
# program for the native build; for the Windows build a Windows program under the same Wine,
# as Wine's keyboard state follows only the keys that reach its own windows.
source "$(dirname "$0")/../EndToEnd/common.sh"
source "$(dirname "$0")/Scene.sh"
e2e_init "$@"

start_scene KeysFromOtherWindows
BEFORE=$(picture_path before)
ELSEWHERE=$(picture_path elsewhere)
AFTER=$(picture_path after)
shoot_scene "$BEFORE"
shoot_still_scene "$BEFORE"

if e2e_uses_wine; then
    OTHER_TITLE="Untitled - Notepad"
    (cd "$E2E_TMP" && exec $E2E_LAUNCHER notepad) >/dev/null 2>&1 &
else
    OTHER_TITLE="Another program"
    xmessage -title "$OTHER_TITLE" "typing here" >/dev/null 2>&1 &
fi
e2e_started $!
wait_for_window "$OTHER_TITLE" "window of another program"
OTHER_WINDOW=$FOUND_WINDOW
# Wine's launcher may hand the program to a process of its own.
e2e_started "$(xdotool getwindowpid "$OTHER_WINDOW")"
# Out of the way of the client area, whose pictures are compared.
xdotool windowmove "$OTHER_WINDOW" 900 700
wait_for_window_manager "$OTHER_WINDOW"
focus_window "$OTHER_WINDOW"
e2e_step "another program's window has the focus"

# Held while the game goes through its frames: for a second of its processor time.
xdotool keydown d || e2e_fail "could not press d"
wait_for_processor_time 1
xdotool keyup d || e2e_fail "could not release d"
shoot_still_scene "$ELSEWHERE"
pictures_match "$BEFORE" "$ELSEWHERE" ||
    e2e_fail "holding D in another program's window changed the scene ($(changed_box "$BEFORE" "$ELSEWHERE")); see $BEFORE and $ELSEWHERE"
e2e_step "holding D in the other window moved nothing"

hold_key d 1
shoot_still_scene "$AFTER"
! pictures_match "$BEFORE" "$AFTER" || e2e_fail "holding D in the game moved nothing; see $BEFORE and $AFTER"
e2e_step "holding D in the game moved the pyramid ($(changed_box "$BEFORE" "$AFTER"))"

wmctrl -i -c "$GAME_WINDOW"
expect_exit_code 0
