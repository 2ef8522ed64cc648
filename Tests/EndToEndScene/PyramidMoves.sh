# Holding D moves the pyramid toward +x at 3 units a second, and only while held; nothing
# else moves. The pyramid leaves a change in the picture wherever it goes (before the plane,
# or seen through the green or the yellow sphere). Held for 1.5 s it goes about 4.5 units,
# clear of its old place: the changed columns are two runs, where it was and where it is.
# Its new leftmost point is its base's back left corner (x - 1, -2, -1), 11 units before
# the camera, so the left end of the right-hand run tells where it went; its right end may
# be past the picture's edge (the front right corner leaves it beyond 5.9 units).
# Key timing through xdotool and Wine is coarse: the distance may be off by 40%. A move
# short of 1.9 units, which leaves one run, is far below that.
source "$(dirname "$0")/../EndToEnd/common.sh"
source "$(dirname "$0")/Scene.sh"
e2e_init "$@"

# changed_column_runs <picture> <picture>: "<first> <last>" for each run of columns in which
# some pixel differs by more than 2% in any channel, left to right.
changed_column_runs() {
    convert "$1" "$2" -compose difference -composite -separate -evaluate-sequence max -threshold 2% \
        -scale '800x1!' -depth 16 -compress none pgm:- |
        awk 'NR == 1 { next } { for (i = 1; i <= NF; i++) v[n++] = $i }
             END { for (i = 3; i < n; i++) if (v[i] > 0) print i - 3 }' |
        awk 'NR > 1 && $1 != last + 1 { print first, last } NR == 1 || $1 != last + 1 { first = $1 }
             { last = $1 } END { if (NR > 0) print first, last }'
}

start_scene PyramidMoves
BEFORE=$(picture_path before)
AFTER=$(picture_path after)
shoot_scene "$BEFORE"
shoot_still_scene "$BEFORE"

hold_key d 1.5
shoot_still_scene "$AFTER"

box=$(changed_box "$BEFORE" "$AFTER")
[ "$box" != none ] || e2e_fail "holding D changed nothing; see $BEFORE and $AFTER"
read -r left top right bottom <<<"$box"
e2e_step "the picture changed in columns $left to $right, rows $top to $bottom"

# Only the pyramid moved: the change lies in the rows of the pyramid (apex row 326, base
# front edge at row 415.5).
[ "$top" -ge 324 ] && [ "$bottom" -le 418 ] ||
    e2e_fail "the change reaches rows $top to $bottom, beyond the pyramid's 326 to 415; see $BEFORE and $AFTER"

runs=$(changed_column_runs "$BEFORE" "$AFTER")
[ "$(wc -l <<<"$runs")" -eq 2 ] ||
    e2e_fail "the changed columns are not the pyramid's old and new places apart: $(paste -sd, <<<"$runs"); see $BEFORE and $AFTER"
read -r newLeft newRight <<<"$(tail -n 1 <<<"$runs")"
e2e_step "the pyramid left columns $(head -n 1 <<<"$runs" | tr ' ' -) and now covers $newLeft to $newRight"

moved=$(awk -v l="$newLeft" "$SCENE_AWK_PROJECTION"'BEGIN { printf "%.2f\n", slopeOfPixelX(l) * 11 + 1 }')
expected=$(awk -v t="$HELD_SECONDS" 'BEGIN { printf "%.2f\n", 3 * t }')
awk -v m="$moved" -v e="$expected" 'BEGIN { exit !(m >= 0.6 * e && m <= 1.4 * e) }' ||
    e2e_fail "the pyramid's back left corner is at column $newLeft: it moved $moved units toward +x, expected about $expected (3 units a second for $HELD_SECONDS s); see $BEFORE and $AFTER"
e2e_step "the pyramid moved $moved units toward +x (its back left corner now at column $newLeft), expected about $expected"

wmctrl -i -c "$GAME_WINDOW"
expect_exit_code 0
