# The Windows build under Wine and the native build draw the same first frame. Both draw
# with the same Mesa rasteriser, so the pictures may differ only where precision decides a
# pixel: along the pyramid's base on the plane and along the outlines, where depth buffers
# of other sizes or a half-pixel rounding can flip single pixels. At most 480 pixels (0.1%)
# may differ by more than 5%, and the root mean square difference must stay below 1%; a
# misplaced or miscoloured object changes thousands of pixels.
#   bash NativeMatchesWine.sh <Game.exe> <wine> <native Game>
source "$(dirname "$0")/../EndToEnd/common.sh"
source "$(dirname "$0")/Scene.sh"
[ $# -ge 3 ] || e2e_fail "usage: bash $0 <Game.exe> <wine> <native Game>"
NATIVE_PROGRAM=$3
if [ ! -x "$NATIVE_PROGRAM" ]; then
    echo "SKIPPED: no native program at $NATIVE_PROGRAM to compare with (build the linux preset first)"
    exit 77
fi
e2e_init "$1" "$2"

start_scene NativeMatchesWine
WINE_SHOT=$(picture_path first-frame)
shoot_scene "$WINE_SHOT"
wmctrl -i -c "$GAME_WINDOW"
expect_exit_code 0

use_program "$NATIVE_PROGRAM"
launch_game
find_client_window
NATIVE_SHOT=$(picture_path first-frame)
shoot_scene "$NATIVE_SHOT"
wmctrl -i -c "$GAME_WINDOW"
expect_exit_code 0

differing=$(compare -metric AE -fuzz 5% "$WINE_SHOT" "$NATIVE_SHOT" null: 2>&1)
differing=${differing%% *}
rmse=$(compare -metric RMSE "$WINE_SHOT" "$NATIVE_SHOT" null: 2>&1 | sed -E 's/.*\((.*)\).*/\1/')
[[ $differing =~ ^[0-9]+$ ]] || e2e_fail "compare could not compare the pictures: $differing"
[ "$differing" -le 480 ] ||
    e2e_fail "$differing pixels differ by more than 5% between $WINE_SHOT and $NATIVE_SHOT (at most 480 may)"
awk -v e="$rmse" 'BEGIN { exit !(e < 0.01) }' ||
    e2e_fail "the root mean square difference between $WINE_SHOT and $NATIVE_SHOT is $rmse (at most 0.01)"
e2e_step "Wine's and the native first frame: $differing pixels differ by more than 5%, root mean square difference $rmse"

# The bounds are tight enough to notice a frame drawn one pixel to the right.
convert "$NATIVE_SHOT" -roll +1+0 "$E2E_TMP/shifted.png"
shifted=$(compare -metric AE -fuzz 5% "$NATIVE_SHOT" "$E2E_TMP/shifted.png" null: 2>&1)
shifted=${shifted%% *}
[ "$shifted" -gt 480 ] ||
    e2e_fail "a frame one pixel to the right differs in only $shifted pixels: the bound of 480 would not notice it"
e2e_step "a frame one pixel to the right would differ in $shifted pixels"
