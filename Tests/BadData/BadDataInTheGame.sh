# A sample of damaged data files through the real program: each case damages one file in a
# scratch copy of data/, starts the program there, answers the reports it shows, and checks
# the words of the reports, the frame that the rest of the scene makes, and the exit on Esc
# and Yes. The pictures are kept beside the test as bad-data-<case>.png.
#   bash Tests/BadData/BadDataInTheGame.sh <program> [launcher]
# (The in-process tests take every damage; this sample shows that the program as a whole
# says so in its boxes and goes on drawing.)
source "$(dirname "$0")/../EndToEnd/common.sh"
e2e_init "$@"

GOOD_DATA="$E2E_WORKDIR/data"
[ -d "$GOOD_DATA" ] || e2e_fail "no data directory at $GOOD_DATA"

# "<r> <g> <b>" (0 to 255) of the pixel at x, y of the picture $SCREENSHOT.
pixel() {
    identify -format "%[fx:int(255*p{$1,$2}.r+0.5)] %[fx:int(255*p{$1,$2}.g+0.5)] %[fx:int(255*p{$1,$2}.b+0.5)]" "$SCREENSHOT"
}
distinct_colours() { identify -format '%k' "$SCREENSHOT"; }

# The light, from the upper left, gives a sphere's centre about half its colour (the
# transparent ones' half of it over what lies behind): a clear 80 of 255 at least.
is_red()    { [ "$1" -ge 80 ] && [ $(($2 * 2)) -lt "$1" ] && [ $(($3 * 2)) -lt "$1" ]; }
is_blue()   { [ "$3" -ge 80 ] && [ $(($1 * 2)) -lt "$3" ] && [ $(($2 * 2)) -lt "$3" ]; }
is_green()  { [ "$2" -ge 80 ] && [ $(($1 * 2)) -lt "$2" ] && [ $(($3 * 2)) -lt "$2" ]; }
is_yellow() { [ "$1" -ge 80 ] && [ "$2" -ge 80 ] && [ $(($3 * 2)) -lt "$1" ] && [ $(($3 * 2)) -lt "$2" ]; }
is_not_black() { [ "$1" -ge 32 ] || [ "$2" -ge 32 ] || [ "$3" -ge 32 ]; }
is_bright_white() { [ "$1" -ge 240 ] && [ "$2" -ge 240 ] && [ "$3" -ge 240 ]; }

# Where the scene puts things (see Tests/EndToEnd/ClientAreaPixels.sh): the sphere centres
# on row 365, the plane at the bottom, the pyramid in the middle.
declare -A SPHERE_X=([red]=205 [blue]=335 [green]=465 [yellow]=595)

expect_sphere() {
    local colour=$1 value
    value=$(pixel "${SPHERE_X[$colour]}" 365)
    # shellcheck disable=SC2086
    is_$colour $value || e2e_fail "no $colour sphere at (${SPHERE_X[$colour]}, 365): ($value); see $SCREENSHOT"
    e2e_step "the $colour sphere is there: ($value)"
}

expect_no_sphere() {
    local colour=$1 value
    value=$(pixel "${SPHERE_X[$colour]}" 365)
    # shellcheck disable=SC2086
    ! is_$colour $value || e2e_fail "a $colour sphere at (${SPHERE_X[$colour]}, 365): ($value); see $SCREENSHOT"
    e2e_step "no $colour sphere: ($value)"
}

expect_plane() {
    local value
    value=$(pixel 400 590)
    # shellcheck disable=SC2086
    is_not_black $value || e2e_fail "no plane at (400, 590): ($value); see $SCREENSHOT"
    e2e_step "the plane is there: ($value)"
}

# An object whose effect has no program must not be drawn at all, least of all untransformed
# in plain white over the scene.
expect_no_white_cover() {
    local value
    value=$(pixel 400 150)
    # shellcheck disable=SC2086
    ! is_bright_white $value || e2e_fail "white over the scene at (400, 150); see $SCREENSHOT"
}

# Byte offset of the n-th NUL in a file.
nul_offset() {
    od -An -v -tx1 "$1" | tr -s ' \n' '\n\n' | grep -v '^$' | awk -v n="$2" '$1 == "00" && ++seen == n { print NR - 1; exit }'
}

put_byte() { printf "$3" | dd of="$1" bs=1 seek="$2" conv=notrunc status=none; }

# The damages of the sample: case name, file, what is done to it.
damage() {
    local file="$SCRATCH/data/$2"
    case $1 in
        sphere-mesh-cut) head -c 9000 "$GOOD_DATA/$2" >"$file" ;;
        pyramid-mesh-huge-index-count) put_byte "$file" 4 '\xff\xff\xff\xff' ;;
        red-material-cut) head -c 30 "$GOOD_DATA/$2" >"$file" ;;
        transparent-effect-without-terminator) put_byte "$file" "$(nul_offset "$file" 2)" 'x' ;;
        fragment-shader-not-glsl) printf 'this line is not GLSL\n' >>"$file" ;;
        # Legal data that every draw of the red sphere gets wrong: g_Color, a vec4, sent as
        # three values (the first record's value count, 21 bytes into it).
        red-material-colour-of-three) put_byte "$file" $(($(nul_offset "$file" 1) + 2 + 21)) '\x03' ;;
        # Not a file at all: Windows refuses to open a directory, and its file systems have
        # no FIFOs; opening one must not wait for a writer.
        sphere-mesh-directory) rm "$file" && mkdir "$file" ;;
        pyramid-mesh-fifo) rm "$file" && mkfifo "$file" ;;
        vertex-shader-fifo) rm "$file" && mkfifo "$file" ;;
        # Beyond what the C run time's ftell can tell on Windows (sparse, so it costs nothing).
        sphere-mesh-2gb) truncate -s 2G "$file" ;;
        *) e2e_fail "no damage named $1" ;;
    esac
}

# The frame is drawn once the client area shows more than the clear colour (or, when nothing
# can be drawn, after a second of the game's work in which it stays black).
frame_shows_scene() {
    capture_window "$GAME_WINDOW" "$SCREENSHOT" && [ "$(distinct_colours)" -gt 1 ]
}

# run_case <name> <file> <reports> <report text> <check...>
run_case() {
    local name=$1 file=$2 reports=$3 text=$4
    shift 4
    e2e_step "case $name: data/$file"
    SCRATCH="$E2E_TMP/$name"
    mkdir -p "$SCRATCH"
    cp -r "$GOOD_DATA" "$SCRATCH/data"
    damage "$name" "$file"
    E2E_WORKDIR=$SCRATCH
    SCREENSHOT="$PWD/bad-data-$name.png"

    launch_game
    answer_reports "$reports"
    local said
    said=$(grep -oF -- "$text" "$GAME_LOG" | wc -l)
    [ "$said" = "$reports" ] || e2e_fail "\"$text\" reported $said times, expected $reports"
    e2e_step "$reports reports: \"$text\"..."

    if [ "$1" = nothing-drawn ]; then
        # No object has a program: the frames are the clear colour alone.
        wait_for_processor_time 1
        take_screenshot "$GAME_WINDOW" "$SCREENSHOT"
        # shellcheck disable=SC2046
        [ "$(distinct_colours)" = 1 ] && ! is_not_black $(pixel 400 300) ||
            e2e_fail "the frame is not plain black although no object can be drawn; see $SCREENSHOT"
        e2e_step "nothing is drawn: the frame is black"
    else
        wait_until "$GAME_PID" "$E2E_TIMEOUT_TENTHS" frame_shows_scene ||
            e2e_fail "the client area never showed the rest of the scene; see $SCREENSHOT"
        expect_no_white_cover
        local check
        for check in "$@"; do
            # shellcheck disable=SC2086
            $check
        done
    fi
    # Frames are drawn once the reports are answered: a further report would be open now.
    window_titled_exists "$REPORT_TITLE" && e2e_fail "a further report is open"

    send_keys "$GAME_WINDOW" Escape
    wait_for_box
    answer_box y
    expect_exit_code 1
}

run_case sphere-mesh-cut sphere.msh 4 'The file "data/sphere.msh" is malformed: ' \
    expect_plane "expect_no_sphere red" "expect_no_sphere blue" "expect_no_sphere green" "expect_no_sphere yellow"
run_case pyramid-mesh-huge-index-count pyramid.msh 1 'The file "data/pyramid.msh" is malformed: ' \
    expect_plane "expect_sphere red" "expect_sphere blue" "expect_sphere green" "expect_sphere yellow"
run_case red-material-cut OpaqueRed.material 1 'The file "data/OpaqueRed.material" is malformed: ' \
    expect_plane "expect_no_sphere red" "expect_sphere blue" "expect_sphere green" "expect_sphere yellow"
run_case transparent-effect-without-terminator TransparentSphere.effect 2 'The file "data/TransparentSphere.effect" is malformed: ' \
    expect_plane "expect_sphere red" "expect_sphere blue" "expect_no_sphere green" "expect_no_sphere yellow"
run_case fragment-shader-not-glsl Shaders/Fragment.glsl 6 'The fragment shader failed to compile:' nothing-drawn
# Every frame's clear finds the error again: one report, and the frames go on.
run_case red-material-colour-of-three OpaqueRed.material 1 'OpenGL failed to clear the frame: invalid operation' \
    expect_plane "expect_sphere blue" "expect_sphere green" "expect_sphere yellow"
# A data file that cannot be opened is skipped by its loader without a word, and named in one
# report once the scene is built; a shader file is reported.
UNOPENED="Some of the game's data files could not be opened, so the scene goes without them."
run_case sphere-mesh-directory sphere.msh 1 "$UNOPENED" \
    expect_plane "expect_no_sphere red" "expect_no_sphere blue" "expect_no_sphere green" "expect_no_sphere yellow"
run_case pyramid-mesh-fifo pyramid.msh 1 "$UNOPENED" \
    expect_plane "expect_sphere red" "expect_sphere blue" "expect_sphere green" "expect_sphere yellow"
run_case vertex-shader-fifo Shaders/SphereVertex.glsl 4 'Windows failed to open the shader file: Access is denied.' \
    expect_plane "expect_no_sphere red" "expect_no_sphere blue" "expect_no_sphere green" "expect_no_sphere yellow"
run_case sphere-mesh-2gb sphere.msh 4 'Error reading file' \
    expect_plane "expect_no_sphere red" "expect_no_sphere blue" "expect_no_sphere green" "expect_no_sphere yellow"
