# What the client area shows: the scene on the opaque black of the cleared frame. The picture
# is kept beside the test as client-area.png (client-area-wine.png for Game.exe).
source "$(dirname "$0")/common.sh"
e2e_init "$@"

SCREENSHOT="$PWD/client-area$(e2e_uses_wine && echo -wine).png"

# "<distinct colours> <largest channel value>" of the picture, or of a region WxH+X+Y of it.
colour_summary() {
    identify -format '%k %[max]' "$SCREENSHOT${1:+[$1]}"
}

# "<r> <g> <b>" (0 to 255) of the pixel at x, y.
pixel() {
    identify -format "%[fx:int(255*p{$1,$2}.r+0.5)] %[fx:int(255*p{$1,$2}.g+0.5)] %[fx:int(255*p{$1,$2}.b+0.5)]" "$SCREENSHOT"
}

# The camera at (0, 0, 10) sees through a 60-degree vertical field of view at 4/3: the sphere
# centres (-3, -1, 2), (-1, -1, 2), (1, -1, 2) and (3, -1, 2) land on row 365, at columns 205,
# 335, 465 and 595, each sphere some 65 pixels in radius. The far edge of the plane runs
# between rows 320 and 410 there, so a sphere's pixel on row 320 lies before the black
# background and on row 410 before the plane.
# The light, from the upper left, gives a sphere's centre about half its colour (the
# transparent ones' half of it over what lies behind): a clear 80 of 255 at least.
is_red()    { [ "$1" -ge 80 ] && [ $(($2 * 2)) -lt "$1" ] && [ $(($3 * 2)) -lt "$1" ]; }
is_blue()   { [ "$3" -ge 80 ] && [ $(($1 * 2)) -lt "$3" ] && [ $(($2 * 2)) -lt "$3" ]; }
is_green()  { [ "$2" -ge 80 ] && [ $(($1 * 2)) -lt "$2" ] && [ $(($3 * 2)) -lt "$2" ]; }
is_yellow() { [ "$1" -ge 80 ] && [ "$2" -ge 80 ] && [ $(($3 * 2)) -lt "$1" ] && [ $(($3 * 2)) -lt "$2" ]; }
is_not_black() { [ "$1" -ge 32 ] || [ "$2" -ge 32 ] || [ "$3" -ge 32 ]; }

# Two pixels differ clearly when a channel differs by more than $3.
pixels_differ() {
    local a b limit=$3 i
    read -r -a a <<<"$1"
    read -r -a b <<<"$2"
    for i in 0 1 2; do
        [ $((a[i] - b[i])) -gt "$limit" ] || [ $((b[i] - a[i])) -gt "$limit" ] && return 0
    done
    return 1
}

check_pixel() {
    local what=$1 x=$2 y=$3 test=$4 colour
    colour=$(pixel "$x" "$y")
    # shellcheck disable=SC2086
    $test $colour || e2e_fail "$what at ($x, $y) is ($colour); see $SCREENSHOT"
    e2e_step "$what at ($x, $y): ($colour)"
}

check_see_through() {
    local what=$1 x=$2 overBackground overPlane
    overBackground=$(pixel "$x" 320)
    overPlane=$(pixel "$x" 410)
    pixels_differ "$overBackground" "$overPlane" 8 ||
        e2e_fail "$what shows the same ($overBackground) before the background and before the plane; see $SCREENSHOT"
    e2e_step "$what is see-through: ($overBackground) before the background, ($overPlane) before the plane"
}

# The background above the spheres is the clear colour; the spheres have their colours, the
# two transparent ones letting the background and the plane show through; the plane fills the
# bottom; the pyramid stands between the blue and the green sphere, unlike the plane beside it.
check_scene() {
    [ "$(colour_summary 800x250+0+0)" = "1 0" ] ||
        e2e_fail "the top 250 rows are not all black: $(colour_summary 800x250+0+0); see $SCREENSHOT"
    e2e_step "the background above the scene is black"
    check_pixel "the red sphere" 205 365 is_red
    check_pixel "the blue sphere" 335 365 is_blue
    check_pixel "the green sphere" 465 365 is_green
    check_pixel "the yellow sphere" 595 365 is_yellow
    check_see_through "the green sphere" 465
    check_see_through "the yellow sphere" 595
    check_pixel "the plane" 400 590 is_not_black
    local pyramid plane
    pyramid=$(pixel 392 395)
    plane=$(pixel 60 395)
    pixels_differ "$pyramid" "$plane" 48 ||
        e2e_fail "no pyramid at (392, 395): ($pyramid), like the plane at (60, 395): ($plane); see $SCREENSHOT"
    e2e_step "the pyramid at (392, 395): ($pyramid), the plane beside it: ($plane)"
}

launch_game
wait_for_first_frame "$SCREENSHOT"
[ "$(identify -format '%w %h %[opaque]' "$SCREENSHOT")" = "800 600 true" ] ||
    e2e_fail "the picture is $(identify -format '%w by %h, opaque: %[opaque]' "$SCREENSHOT")"
check_scene
wmctrl -i -c "$GAME_WINDOW"
expect_exit_code 0
