# Holding Q turns the pyramid about its vertical axis, 120 degrees a second, and only while held:
# its visible faces change, its apex (on the axis) stays at (400, 326), and nothing outside
# the circle that its base corners sweep changes. The corners, sqrt 2 from the axis, stay
# within columns 400 +- 86 and come no lower than row 421 (a corner at z = sqrt 2).
# Key timing through xdotool and Wine is coarse, so Q is held until the picture changes.
source "$(dirname "$0")/../EndToEnd/common.sh"
source "$(dirname "$0")/Scene.sh"
e2e_init "$@"

start_scene PyramidTurns
BEFORE=$(picture_path before)
AFTER=$(picture_path after)
shoot_scene "$BEFORE"
shoot_still_scene "$BEFORE"

picture_changed() {
    capture_window "$CLIENT_WINDOW" "$AFTER" && ! pictures_match "$BEFORE" "$AFTER"
}

focus_window "$GAME_WINDOW"
xdotool keydown q || e2e_fail "could not press q"
wait_until "$GAME_PID" "$E2E_TIMEOUT_TENTHS" picture_changed
changed=$?
xdotool keyup q || e2e_fail "could not release q"
[ $changed = 0 ] || e2e_fail "holding Q changed nothing in $((E2E_TIMEOUT_TENTHS / 10)) s; see $BEFORE and $AFTER"
shoot_still_scene "$AFTER"

read -r left top right bottom <<<"$(changed_box "$BEFORE" "$AFTER")"
e2e_step "the picture changed in columns $left to $right, rows $top to $bottom"
[ "$left" -ge 313 ] && [ "$right" -le 487 ] && [ "$top" -ge 325 ] && [ "$bottom" -le 423 ] ||
    e2e_fail "the change (columns $left to $right, rows $top to $bottom) reaches beyond the turning pyramid's columns 314 to 486, rows 326 to 421; see $BEFORE and $AFTER"

for picture in "$BEFORE" "$AFTER"; do
    # Above the apex, column 400 is background from row 290 down.
    run=$(class_run "$picture" column 400 290 black)
    [ "$run" != none ] && near $((${run#* } + 1)) 327 1 ||
        e2e_fail "the pyramid's apex is no longer at (400, 326): the background in column 400 runs over rows $run; see $picture"
done
e2e_step "the apex stays at (400, 326)"

differing=$(compare -metric AE -fuzz 5% "$BEFORE[173x98+314+325]" "$AFTER[173x98+314+325]" null: 2>&1)
[ "${differing%% *}" -ge 50 ] ||
    e2e_fail "only $differing pixels of the pyramid changed colour; see $BEFORE and $AFTER"
e2e_step "$differing pixels of the pyramid changed colour"

wmctrl -i -c "$GAME_WINDOW"
expect_exit_code 0
