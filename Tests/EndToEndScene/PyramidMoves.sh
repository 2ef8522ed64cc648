# Holding D moves the pyramid toward +x at 3 units a second, and only while held; nothing
# else moves. The pyramid's rightmost point, its base's front right corner (x + 1, -2, 1),
# is 9 units before the camera, so each unit moves it 400 e0 / 9 = 57.7 pixels; it leaves
# a change in the picture wherever it goes (before the plane, or seen through the green or
# the yellow sphere), so the rightmost changed column tells where the pyramid went.
# Key timing through xdotool and Wine is coarse: the distance may be off by 40%.
source "$(dirname "$0")/../EndToEnd/common.sh"
source "$(dirname "$0")/Scene.sh"
e2e_init "$@"

start_scene PyramidMoves
BEFORE=$(picture_path before)
AFTER=$(picture_path after)
shoot_scene "$BEFORE"
shoot_still_scene "$BEFORE"

hold_key d 0.4
shoot_still_scene "$AFTER"

box=$(changed_box "$BEFORE" "$AFTER")
[ "$box" != none ] || e2e_fail "holding D changed nothing; see $BEFORE and $AFTER"
read -r left top right bottom <<<"$box"
e2e_step "the picture changed in columns $left to $right, rows $top to $bottom"

# Only the pyramid moved: the change lies in the rows of the pyramid (apex row 326, base
# front edge at row 415.5).
[ "$top" -ge 324 ] && [ "$bottom" -le 418 ] ||
    e2e_fail "the change reaches rows $top to $bottom, beyond the pyramid's 326 to 415; see $BEFORE and $AFTER"

moved=$(awk -v r="$right" "$SCENE_AWK_PROJECTION"'BEGIN { printf "%.2f\n", slopeOfPixelX(r + 1) * 9 - 1 }')
expected=$(awk -v t="$HELD_SECONDS" 'BEGIN { printf "%.2f\n", 3 * t }')
awk -v m="$moved" -v e="$expected" 'BEGIN { exit !(m >= 0.6 * e && m <= 1.4 * e) }' ||
    e2e_fail "the pyramid's front right corner reaches column $right: it moved $moved units toward +x, expected about $expected (3 units a second for $HELD_SECONDS s); see $BEFORE and $AFTER"
e2e_step "the pyramid moved $moved units toward +x (its corner now at column $right), expected about $expected"

wmctrl -i -c "$GAME_WINDOW"
expect_exit_code 0
