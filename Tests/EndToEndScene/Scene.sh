# Functions shared by the scene scenarios, sourced after Tests/EndToEnd/common.sh: where the camera
# puts things on the screen, and what the client area's pixels show.
#
# The camera looks down -z from (0, 0, camera z), 10 at the start, through a 60-degree
# vertical field of view at 4/3 onto the 800 by 600 client area. A view-space point
# (x, y, z) lands at NDC x = e0 x / -z, y = e5 y / -z, with e5 = 1 / tan 30 degrees and
# e0 = e5 / (4/3); pixel x = (NDC x + 1) / 2 * 800, pixel y = (1 - NDC y) / 2 * 600.

# The spheres, radius 1, in list order: name x y z (world).
SCENE_SPHERES="red -3 -1 2
blue -1 -1 2
green 1 -1 2
yellow 3 -1 2"

SCENE_AWK_PROJECTION='
function e5() { return 1 / (sin(atan2(1, 1) * 4 / 6) / cos(atan2(1, 1) * 4 / 6)) }
function e0() { return e5() * 3 / 4 }
function pixelX(u) { return (e0() * u + 1) / 2 * 800 }
function pixelY(v) { return (1 - e5() * v) / 2 * 600 }
function slopeOfPixelX(x) { return (x / 800 * 2 - 1) / e0() }
function slopeOfPixelY(y) { return (1 - y / 600 * 2) / e5() }
# The light, as the fragment shader has it: from one direction in world space, toward
# (-1, 1, 0.7), with a quarter of every colour kept on the side away from it. The camera
# never turns, so view space and world space share their directions.
function lightShare(nx, ny, nz,    d) {
    d = (-nx + ny + 0.7 * nz) / sqrt(1 + 1 + 0.49) / sqrt(nx * nx + ny * ny + nz * nz)
    return 0.25 + 0.75 * (d > 0 ? d : 0)
}
# The light share where the ray through the centre of pixel (column, row) first meets the
# sphere of radius 1 at view-space (a, b, c); -1 when it misses.
function sphereLightShare(a, b, c, column, row,    u, v, qa, qb, qc, d, t) {
    u = slopeOfPixelX(column + 0.5); v = slopeOfPixelY(row + 0.5)
    qa = u * u + v * v + 1
    qb = -2 * (u * a + v * b - c)
    qc = a * a + b * b + c * c - 1
    d = qb * qb - 4 * qa * qc
    if (d < 0)
        return -1
    t = (-qb - sqrt(d)) / (2 * qa)
    return lightShare(t * u - a, t * v - b, -t - c)
}
# The two slopes t (x/-z, or y/-z) at which a ray (t in the scanned direction, s fixed in the
# other) grazes the sphere of radius r at view-space (a, b, c), a along the scanned
# direction, b along the fixed one; sets lo and hi, returns 0 when the ray misses.
function grazing(a, b, c, r, s,    k, qa, qb, qc, d) {
    k = a * a + b * b + c * c - r * r
    qa = k - a * a
    qb = -2 * a * (b * s - c)
    qc = k * (s * s + 1) - (b * s - c) ^ 2
    d = qb * qb - 4 * qa * qc
    if (d < 0)
        return 0
    lo = (-qb - sqrt(d)) / (2 * qa)
    hi = (-qb + sqrt(d)) / (2 * qa)
    return 1
}
'

# project <x> <y> <z> [camera z]: "<pixel x> <pixel y>" of a world point.
project() {
    awk -v x="$1" -v y="$2" -v z="$3" -v cz="${4:-10}" "$SCENE_AWK_PROJECTION"'
        BEGIN { d = cz - z; printf "%.1f %.1f\n", pixelX(x / d), pixelY(y / d) }'
}

# sphere_light_share <x> <y> <z> <column> <row> [camera z]: the share of its colour that the
# light gives the sphere at world (x, y, z) in that pixel, or -1 when the pixel misses it.
sphere_light_share() {
    awk -v x="$1" -v y="$2" -v z="$3" -v column="$4" -v row="$5" -v cz="${6:-10}" "$SCENE_AWK_PROJECTION"'
        BEGIN { printf "%.4f\n", sphereLightShare(x, y, z - cz, column, row) }'
}

# sphere_row_edges <x> <y> <z> <pixel row> [camera z]: "<left> <right>", the columns where
# the outline of the sphere at world (x, y, z) crosses the middle of the row.
sphere_row_edges() {
    awk -v x="$1" -v y="$2" -v z="$3" -v row="$4" -v cz="${5:-10}" "$SCENE_AWK_PROJECTION"'
        BEGIN {
            if (!grazing(x, y, z - cz, 1, slopeOfPixelY(row + 0.5))) { print "none"; exit }
            printf "%.1f %.1f\n", pixelX(lo), pixelX(hi)
        }'
}

# sphere_column_edges <x> <y> <z> <pixel column> [camera z]: "<top> <bottom>".
sphere_column_edges() {
    awk -v x="$1" -v y="$2" -v z="$3" -v column="$4" -v cz="${5:-10}" "$SCENE_AWK_PROJECTION"'
        BEGIN {
            if (!grazing(y, x, z - cz, 1, slopeOfPixelX(column + 0.5))) { print "none"; exit }
            printf "%.1f %.1f\n", pixelY(hi), pixelY(lo)
        }'
}

# sphere_height <x> <y> <z> <camera z>: the height in pixels of the sphere's whole outline,
# between the two horizontal planes through the eye that touch it.
sphere_height() {
    awk -v x="$1" -v y="$2" -v z="$3" -v cz="${4:-10}" "$SCENE_AWK_PROJECTION"'
        BEGIN {
            c = z - cz
            # (y + v c)^2 = 1 + v^2, v the slope y / -z of a plane that touches the sphere
            qa = c * c - 1; qb = 2 * y * c; qc = y * y - 1
            d = sqrt(qb * qb - 4 * qa * qc)
            printf "%.2f\n", e5() * 300 * d / absolute(qa)
        }
        function absolute(v) { return v < 0 ? -v : v }'
}

# Colour classes of the scene's pixels, 0 to 255 a channel. The light keeps a quarter of
# every colour where it does not reach: 64 of the opaque spheres' 255, 32 of the
# transparent ones' over the black background.
SCENE_AWK_CLASSES='
function absolute(v) { return v < 0 ? -v : v }
function inClass(name, r, g, b) {
    if (name == "red") return r >= 48 && g <= 15 && b <= 15
    if (name == "blue") return b >= 48 && r <= 15 && g <= 15
    if (name == "green") return g >= 24 && g > r + 16 && g > b + 16
    if (name == "yellow") return r >= 24 && g >= 24 && b < r - 16 && b < g - 16 && absolute(r - g) < 30
    if (name == "black") return r < 8 && g < 8 && b < 8
    if (name == "plane") return r >= 40 && g >= 40 && b >= 40 && r <= 140 && g <= 140 && b <= 140 && \
        absolute(r - g) < 30 && absolute(g - b) < 30 && absolute(r - b) < 30
    if (name == "pyramid-front") return r >= 150 && g >= 20 && r - g >= 60 && b <= g
    print "unknown colour class " name > "/dev/stderr"
    exit 2
}
'

# line_pixels <picture> row|column <n>: "<position> <r> <g> <b>" along one row or column.
line_pixels() {
    local geometry
    case $2 in
        row) geometry="800x1+0+$3" ;;
        column) geometry="1x600+$3+0" ;;
    esac
    convert "$1" -crop "$geometry" +repage -depth 8 -compress none ppm:- |
        awk 'NR == 1 { next } { for (i = 1; i <= NF; i++) v[n++] = $i }
             END { for (i = 3; i + 2 < n; i += 3) print (i - 3) / 3, v[i], v[i + 1], v[i + 2] }'
}

# class_run <picture> row|column <n> <from> <class>: "<first> <last>", the run of pixels of
# the class that holds position <from> along the line; "none" when <from> is not in it.
class_run() {
    line_pixels "$1" "$2" "$3" | awk -v from="$4" -v class="$5" "$SCENE_AWK_CLASSES"'
        { inside[$1] = inClass(class, $2, $3, $4) }
        END {
            if (!inside[from]) { print "none"; exit }
            for (first = from; (first - 1) in inside && inside[first - 1]; first--) ;
            for (last = from; (last + 1) in inside && inside[last + 1]; last++) ;
            print first, last
        }'
}

# pixel <picture> <x> <y>: "<r> <g> <b>".
pixel() {
    line_pixels "$1" row "$3" | awk -v x="$2" '$1 == x { print $2, $3, $4 }'
}

# pixel_is <picture> <x> <y> <class>
pixel_is() {
    pixel "$1" "$2" "$3" | awk -v class="$4" "$SCENE_AWK_CLASSES"'{ exit !inClass(class, $1, $2, $3) }'
}

# class_box <picture> <class>: "<left> <top> <right> <bottom>" of all the pixels of an
# opaque sphere's colour class (red or blue, as inClass has them: its own channel at least
# 48, the other two at most 15), or "none".
class_box() {
    local own others channel masks
    case $2 in
        red) own=R others="G B" ;;
        blue) own=B others="R G" ;;
        *) e2e_fail "class_box knows only red and blue, not $2" ;;
    esac
    # One mask for each channel, white where it passes (above 47.5 of 255, or below 15.5);
    # their minimum is white where all three pass.
    masks=(\( -clone 0 -channel "$own" -separate +channel -threshold 18.63% \))
    for channel in $others; do
        masks+=(\( -clone 0 -channel "$channel" -separate +channel -negate -threshold 93.92% \))
    done
    convert "$1" "${masks[@]}" -delete 0 -evaluate-sequence min -format '%@' info: |
        awk -F'[x+]' '$1 == 0 || $2 == 0 { print "none"; next }
            { print $3, $4, $3 + $1 - 1, $4 + $2 - 1 }'
}

# changed_box <picture> <picture>: "<left> <top> <right> <bottom>" of the pixels that differ
# by more than 2% in any channel, or "none" when the two are the same.
changed_box() {
    local box
    box=$(convert "$1" "$2" -compose difference -composite -separate -evaluate-sequence max \
        -threshold 2% -format '%@' info:)
    awk -F'[x+]' '$1 == 0 || $2 == 0 { print "none"; next }
        { print $3, $4, $3 + $1 - 1, $4 + $2 - 1 }' <<<"$box"
}

pictures_match() { [ "$(changed_box "$1" "$2")" = none ]; }

# near <measured> <expected> <tolerance>
near() { awk -v m="$1" -v e="$2" -v t="$3" 'BEGIN { d = m - e; exit !(d <= t && -d <= t) }'; }

# The scene is on the screen once the top of the client area is the clear's black and the
# red sphere's centre is red.
SCENE_SHOT=
scene_is_shown() {
    capture_window "$CLIENT_WINDOW" "$SCENE_SHOT"
    [ "$(identify -format '%k %[max]' "$SCENE_SHOT[800x250+0+0]")" = "1 0" ] &&
        pixel_is "$SCENE_SHOT" 205 365 red
}

# shoot_scene <picture>: waits for the scene, then saves it.
shoot_scene() {
    SCENE_SHOT=$1
    wait_until "$GAME_PID" "$E2E_TIMEOUT_TENTHS" scene_is_shown ||
        e2e_fail "the client area never showed the scene; see $1"
}

# shoot_still_scene <picture>: waits until two pictures in a row are the same, and keeps it.
STILL_PREVIOUS=
scene_is_still() {
    capture_window "$CLIENT_WINDOW" "$STILL_PREVIOUS.next.png" || return 1
    if pictures_match "$STILL_PREVIOUS" "$STILL_PREVIOUS.next.png"; then
        rm -f "$STILL_PREVIOUS.next.png"
        return 0
    fi
    mv "$STILL_PREVIOUS.next.png" "$STILL_PREVIOUS"
    return 1
}
shoot_still_scene() {
    STILL_PREVIOUS=$1
    take_screenshot "$CLIENT_WINDOW" "$1"
    wait_until "$GAME_PID" "$E2E_TIMEOUT_TENTHS" scene_is_still ||
        e2e_fail "the scene kept changing with no key held; see $1"
}

# hold_key <xdotool key> <seconds>: holds the key down about that long (through XTEST, to the
# window with the focus) and sets HELD_SECONDS to the time from press to release.
hold_key() {
    local start end
    focus_window "$GAME_WINDOW"
    start=$(date +%s%N)
    xdotool keydown "$1" || e2e_fail "could not press $1"
    sleep "$2"
    xdotool keyup "$1" || e2e_fail "could not release $1"
    end=$(date +%s%N)
    HELD_SECONDS=$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.3f", (e - s) / 1e9 }')
    e2e_step "held $1 for $HELD_SECONDS s"
}

# expect_sphere_centre <picture> <name> <x> <y> <z>: the pixel where the centre of the sphere
# at world (x, y, z) projects is of its colour. Sets CENTRE ("<pixel x> <pixel y>"), and
# COLUMN and ROW, the pixel.
expect_sphere_centre() {
    CENTRE=$(project "$3" "$4" "$5")
    COLUMN=$(printf '%.0f' "${CENTRE% *}")
    ROW=$(printf '%.0f' "${CENTRE#* }")
    pixel_is "$1" "$COLUMN" "$ROW" "$2" ||
        e2e_fail "the $2 sphere's centre ($3, $4, $5) projects to ($CENTRE), where the pixel is ($(pixel "$1" "$COLUMN" "$ROW")); see $1"
    e2e_step "the $2 sphere's centre ($3, $4, $5) projects to ($CENTRE): $2 there"
}

# Scenario start: the program with its window, the client area and the scene on it.
# The pictures are kept beside the test, named after the scenario and the build.
start_scene() {
    SCENE_NAME=$1
    SCENE_BUILD=$(e2e_uses_wine && echo wine || echo native)
    launch_game
    find_client_window
}

picture_path() { printf '%s/%s-%s-%s.png\n' "$PWD" "$SCENE_NAME" "$SCENE_BUILD" "$1"; }

# use_program <program> [launcher]: the next launch_game starts this program instead, from
# the directory beside it that holds data/, or else the repository's root.
use_program() {
    E2E_PROGRAM=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
    E2E_LAUNCHER=${2:-}
    if [ -d "$(dirname "$E2E_PROGRAM")/data" ]; then
        E2E_WORKDIR=$(dirname "$E2E_PROGRAM")
    else
        E2E_WORKDIR=$GAME_ROOT
    fi
    SCENE_BUILD=$(e2e_uses_wine && echo wine || echo native)
}
