# Where the scene lands on the screen, as the camera's projection puts it, and how the light
# shows it: the four spheres' outlines, their colours lit from one direction (the transparent
# ones blended over what lies behind), the plane's side edges and its light, and the
# pyramid, standing on the plane between the blue and the green sphere, partly hidden by the
# one and seen through the other, its front face lit by its own normal.
source "$(dirname "$0")/../EndToEnd/common.sh"
source "$(dirname "$0")/Scene.sh"
e2e_init "$@"

start_scene SceneLayout
SHOT=$(picture_path first-frame)
# The scene counts as shown once the top 250 rows are the clear's black alone; the picture
# of the client area must be all of it, and opaque.
shoot_scene "$SHOT"
[ "$(identify -format '%w %h %[opaque]' "$SHOT")" = "800 600 true" ] ||
    e2e_fail "the picture is $(identify -format '%w by %h, opaque: %[opaque]' "$SHOT"); see $SHOT"
e2e_step "the client area is 800 by 600 and opaque, its top 250 rows black"

# The first and the last pixel that a span from lo to hi covers: those whose centres lie in it.
first_pixel() { awk -v v="$1" 'BEGIN { i = int(v - 0.5); if (i < v - 0.5) i++; print i }'; }
last_pixel() { awk -v v="$1" 'BEGIN { i = int(v - 0.5); if (i < v - 0.5) i++; print i - 1 }'; }

# expect_run <what> <measured "first last"> <expected "lo hi"> [side left|right to skip]
expect_run() {
    local what=$1 measured=$2 expected=$3 skip=${4:-} first last
    [ "$measured" != none ] || e2e_fail "$what: not found; see $SHOT"
    first=$(first_pixel "${expected% *}")
    last=$(last_pixel "${expected#* }")
    if [ "$skip" != first ]; then
        near "${measured% *}" "$first" 1 ||
            e2e_fail "$what starts at ${measured% *}, expected $first (the outline at ${expected% *}); see $SHOT"
    fi
    if [ "$skip" != last ]; then
        near "${measured#* }" "$last" 1 ||
            e2e_fail "$what ends at ${measured#* }, expected $last (the outline at ${expected#* }); see $SHOT"
    fi
    e2e_step "$what: pixels $measured, the outline $expected"
}

# expect_colour <what> <x> <y> <r g b> <tolerance>
expect_colour() {
    local what=$1 x=$2 y=$3 wanted=$4 tolerance=$5 found
    found=$(pixel "$SHOT" "$x" "$y")
    awk -v f="$found" -v w="$wanted" -v t="$tolerance" 'BEGIN {
            split(f, a, " "); split(w, b, " ")
            for (i = 1; i <= 3; i++) if (a[i] - b[i] > t || b[i] - a[i] > t) exit 1 }' ||
        e2e_fail "$what at ($x, $y) is ($found), expected ($wanted) within $tolerance; see $SHOT"
    e2e_step "$what at ($x, $y): ($found), expected ($wanted) within $tolerance"
}

declare -A ROW_RUN
while read -r name x y z; do
    expect_sphere_centre "$SHOT" "$name" "$x" "$y" "$z"
    column=$COLUMN
    row=$ROW
    # The red sphere's right side meets the nearer blue one, which hides it. The transparent
    # ones blend with what lies behind them on the row through their centres (the pyramid,
    # and each other where their outlines overlap): they are measured on row 320, before the
    # black background alone, above the pyramid's apex and the plane's far edge.
    case $name in
        red) runRow=$row skip=last ;;
        blue) runRow=$row skip= ;;
        *) runRow=320 skip= ;;
    esac
    ROW_RUN[$name]=$(class_run "$SHOT" row "$runRow" "$column" "$name")
    expect_run "the $name sphere on row $runRow" "${ROW_RUN[$name]}" "$(sphere_row_edges "$x" "$y" "$z" "$runRow")" $skip
    expect_run "the $name sphere in column $column" "$(class_run "$SHOT" column "$column" "$row" "$name")" \
        "$(sphere_column_edges "$x" "$y" "$z" "$column")"
done <<<"$SCENE_SPHERES"

[ $((${ROW_RUN[red]#* } + 1)) = "${ROW_RUN[blue]% *}" ] ||
    e2e_fail "the red sphere (${ROW_RUN[red]}) does not end where the blue one (${ROW_RUN[blue]}) begins; see $SHOT"
e2e_step "the red sphere ends where the blue one begins"

# brightness <r g b>: the largest channel, the one that a sphere's pure colour lights.
brightness() { awk '{ print ($1 > $2 ? ($1 > $3 ? $1 : $3) : ($2 > $3 ? $2 : $3)) }' <<<"$1"; }

# expect_lit <what> <x> <y> <measured brightness> <expected brightness>: within 6 of 255, what
# the sphere's facets and the pixels' rounding may change.
expect_lit() {
    near "$4" "$5" 6 || e2e_fail "$1 at ($2, $3) has brightness $4, expected $5 from the light; see $SHOT"
    e2e_step "$1 at ($2, $3): brightness $4, expected $5"
}

# The spheres are lit from one direction in world space (up, left and toward the camera) and
# read as spheres: on the row 30 pixels above each centre, before the black background, the
# point a quarter of the way in from the left faces the light more than the one a quarter of
# the way in from the right. Each shows the sphere's colour times the light's share there
# (for the transparent ones times their opacity of 0.5, over black), and the lit side is
# brighter than the far one by 30% at least.
while read -r name x y z; do
    centre=$(project "$x" "$y" "$z")
    row=$(($(printf '%.0f' "${centre#* }") - 30))
    read -r lo hi <<<"$(sphere_row_edges "$x" "$y" "$z" "$row")"
    case $name in green | yellow) opacity=0.5 ;; *) opacity=1 ;; esac
    litColumn=$(awk -v lo="$lo" -v hi="$hi" 'BEGIN { printf "%.0f\n", lo + (hi - lo) / 4 }')
    farColumn=$(awk -v lo="$lo" -v hi="$hi" 'BEGIN { printf "%.0f\n", hi - (hi - lo) / 4 }')
    for side in lit far; do
        column=$([ $side = lit ] && echo "$litColumn" || echo "$farColumn")
        measured=$(brightness "$(pixel "$SHOT" "$column" "$row")")
        expected=$(awk -v s="$(sphere_light_share "$x" "$y" "$z" "$column" "$row")" -v o="$opacity" \
            'BEGIN { printf "%.1f\n", 255 * s * o }')
        expect_lit "the $name sphere's $side side" "$column" "$row" "$measured" "$expected"
        printf -v "${side}Brightness" '%s' "$measured"
    done
    awk -v l="$litBrightness" -v f="$farBrightness" 'BEGIN { exit !(l >= 1.3 * f) }' ||
        e2e_fail "the $name sphere's lit side ($litBrightness) is not clearly brighter than its far side ($farBrightness); see $SHOT"
    e2e_step "the $name sphere's lit side is brighter than its far side: $litBrightness against $farBrightness"
done <<<"$SCENE_SPHERES"

# The transparent spheres before the plane: the plane shows through.
for sphere in "green 465" "yellow 595"; do
    name=${sphere% *}
    column=${sphere#* }
    overBackground=$(pixel "$SHOT" "$column" 320)
    overPlane=$(pixel "$SHOT" "$column" 410)
    pixel_is "$SHOT" "$column" 410 "$name" ||
        e2e_fail "the $name sphere before the plane at ($column, 410) is ($overPlane); see $SHOT"
    [ "$overBackground" != "$overPlane" ] ||
        e2e_fail "the $name sphere shows ($overPlane) before the plane too: nothing shows through; see $SHOT"
    e2e_step "the $name sphere before the plane at ($column, 410): ($overPlane)"
done

# The plane, 20 by 20 at y = -2, fills the bottom; its far edge lies behind the spheres, its
# side edges (x = -10 and x = 10) run down to the window's sides, through (20, 375.9) and
# (779, 375.9).
for column in 20 779; do
    edge=$(awk -v c="$column" "$SCENE_AWK_PROJECTION"'BEGIN {
            u = slopeOfPixelX(c + 0.5); printf "%.1f\n", pixelY(u < 0 ? u / 5 : -u / 5) }')
    run=$(class_run "$SHOT" column "$column" 599 plane)
    [ "$run" != none ] || e2e_fail "no plane at ($column, 599); see $SHOT"
    near "${run% *}" "$(first_pixel "$edge")" 1 ||
        e2e_fail "the plane in column $column begins at row ${run% *}, expected its side edge at $edge; see $SHOT"
    pixel_is "$SHOT" "$column" $((${run% *} - 1)) black ||
        e2e_fail "above the plane's edge at ($column, $((${run% *} - 1))) is not the black background; see $SHOT"
    e2e_step "the plane in column $column: rows $run, the side edge at $edge"
done

# The plane is lit from above, all of it alike: in column 400 its colour, from the darker far
# edge (z = -10) to the lighter near one (z = 10) by the world z that a row sees, times the
# light's share for a face turned up.
for row in 460 599; do
    expected=$(awk -v row="$row" "$SCENE_AWK_PROJECTION"'BEGIN {
            z = 10 + 2 / slopeOfPixelY(row + 0.5); f = (z + 10) / 20; s = lightShare(0, 1, 0)
            printf "%.0f %.0f %.0f\n", 255 * s * (0.22 + 0.18 * f), 255 * s * (0.26 + 0.19 * f), 255 * s * (0.24 + 0.18 * f) }')
    expect_colour "the plane, lit from above," 400 "$row" "$expected" 3
done

# The pyramid: its apex (0, -0.5, 0) projects to (400, 326); its front face shows between
# the blue and the green sphere, before the plane (which is drawn after it, but behind).
apex=$(project 0 -0.5 0)
run=$(class_run "$SHOT" column 400 345 pyramid-front)
[ "$run" != none ] || e2e_fail "no pyramid at (400, 345): ($(pixel "$SHOT" 400 345)); see $SHOT"
near "${run% *}" "$(first_pixel "${apex#* }")" 1 ||
    e2e_fail "the pyramid's front face in column 400 begins at row ${run% *}, expected the apex at ${apex#* }; see $SHOT"
pixel_is "$SHOT" 400 $((${run% *} - 1)) black || e2e_fail "above the apex is not the background; see $SHOT"
e2e_step "the pyramid's apex projects to ($apex): its front face from row ${run% *} in column 400"
pixel_is "$SHOT" 400 355 pyramid-front ||
    e2e_fail "the plane, drawn after the pyramid, covers it at (400, 355): ($(pixel "$SHOT" 400 355)); see $SHOT"
e2e_step "the pyramid before the plane at (400, 355): ($(pixel "$SHOT" 400 355))"
# Its front face, 2 y + 3 z = 3 in the pyramid's space, is lit by its own normal (0, 2, 3):
# its colour, lighter toward the apex by the height that the ray through the pixel meets it
# at, times the light's share for that normal.
expected=$(awk "$SCENE_AWK_PROJECTION"'BEGIN {
        v = slopeOfPixelY(355.5); t = 31 / (3 - 2 * v); h = (t * v + 2) / 1.5; s = lightShare(0, 2, 3)
        printf "%.0f %.0f %.0f\n", 255 * s * (0.80 + 0.20 * h), 255 * s * (0.15 + 0.30 * h), 255 * s * (0.10 + 0.25 * h) }')
expect_colour "the pyramid's front face, lit by its normal," 400 355 "$expected" 3
# Its base's front left corner (-1, -2, 1) projects to (342.3, 415.5), inside the blue sphere.
pixel_is "$SHOT" 343 414 blue ||
    e2e_fail "the blue sphere does not hide the pyramid's front left corner at (343, 414): ($(pixel "$SHOT" 343 414)); see $SHOT"
e2e_step "the blue sphere hides the pyramid's front left corner"
behind=$(pixel "$SHOT" 440 405)
beside=$(pixel "$SHOT" 505 405)
awk -v a="$behind" -v b="$beside" 'BEGIN { split(a, p, " "); split(b, q, " "); exit !(p[1] - q[1] > 20) }' ||
    e2e_fail "the pyramid does not show through the green sphere: ($behind) at (440, 405), ($beside) beside it at (505, 405); see $SHOT"
e2e_step "the pyramid shows through the green sphere: ($behind) at (440, 405), the plane through it ($beside)"

wmctrl -i -c "$GAME_WINDOW"
expect_exit_code 0
