# Holding Up moves the camera toward -z at 3 units a second: every sphere grows on the
# screen. The opaque red and blue spheres' heights in pixels (the outline between the two
# horizontal planes through the eye that touch the sphere) tell how far the camera went.
# Key timing through xdotool and Wine is coarse: the distance may be off by 40%, so each
# key is held about 1.5 s. From the start (z 10) a move of 1.4 times 4.5 units would take
# the red sphere past the left edge and the blue one past the bottom: Down first backs the
# camera off by about as much (it must go toward +z as fast), and Up then approaches.
source "$(dirname "$0")/../EndToEnd/common.sh"
source "$(dirname "$0")/Scene.sh"
e2e_init "$@"

# camera_z_for_height <x> <y> <z> <height>: the camera z at which the sphere is that tall,
# found by halving the interval between 4 and 30 (its height shrinks as the camera backs off).
camera_z_for_height() {
    local low=4 high=30 middle i
    for ((i = 0; i < 24; i++)); do
        middle=$(awk -v a="$low" -v b="$high" 'BEGIN { printf "%.6f", (a + b) / 2 }')
        if awk -v h="$(sphere_height "$1" "$2" "$3" "$middle")" -v w="$4" 'BEGIN { exit !(h > w) }'; then
            low=$middle
        else
            high=$middle
        fi
    done
    printf '%.2f\n' "$middle"
}

# box_height <picture> <class>
box_height() {
    local box
    box=$(class_box "$1" "$2")
    [ "$box" != none ] || e2e_fail "no $2 sphere in $1"
    read -r _ top _ bottom <<<"$box"
    echo $((bottom - top + 1))
}

start_scene CameraApproaches
BEFORE=$(picture_path before)
AFTER=$(picture_path after)
shoot_scene "$BEFORE"
shoot_still_scene "$BEFORE"

declare -A HEIGHT_BEFORE
for sphere in "red -3 -1 2" "blue -1 -1 2"; do
    read -r name x y z <<<"$sphere"
    HEIGHT_BEFORE[$name]=$(box_height "$BEFORE" "$name")
    expected=$(sphere_height "$x" "$y" "$z" 10)
    near "${HEIGHT_BEFORE[$name]}" "$expected" 1.5 ||
        e2e_fail "the $name sphere is ${HEIGHT_BEFORE[$name]} pixels tall from the start, expected $expected; see $BEFORE"
    e2e_step "the $name sphere is ${HEIGHT_BEFORE[$name]} pixels tall from (0, 0, 10), expected $expected"
done

BACK=$(picture_path back)
hold_key Down 1.5
shoot_still_scene "$BACK"

expected=$(awk -v t="$HELD_SECONDS" 'BEGIN { printf "%.2f\n", 3 * t }')
declare -A HEIGHT_BACK CAMERA_Z_BACK
for sphere in "red -3 -1 2" "blue -1 -1 2"; do
    read -r name x y z <<<"$sphere"
    HEIGHT_BACK[$name]=$(box_height "$BACK" "$name")
    [ "${HEIGHT_BACK[$name]}" -lt $((HEIGHT_BEFORE[$name] - 4)) ] ||
        e2e_fail "the $name sphere is ${HEIGHT_BACK[$name]} pixels tall after Down, ${HEIGHT_BEFORE[$name]} before: the camera did not back off; see $BEFORE and $BACK"
    CAMERA_Z_BACK[$name]=$(camera_z_for_height "$x" "$y" "$z" "${HEIGHT_BACK[$name]}")
    moved=$(awk -v c="${CAMERA_Z_BACK[$name]}" 'BEGIN { printf "%.2f\n", c - 10 }')
    awk -v m="$moved" -v e="$expected" 'BEGIN { exit !(m >= 0.6 * e && m <= 1.4 * e) }' ||
        e2e_fail "the $name sphere, ${HEIGHT_BACK[$name]} pixels tall, puts the camera at z ${CAMERA_Z_BACK[$name]}: it moved $moved units toward +z, expected about $expected (3 units a second for $HELD_SECONDS s); see $BACK"
    e2e_step "the $name sphere shrank from ${HEIGHT_BEFORE[$name]} to ${HEIGHT_BACK[$name]} pixels: the camera at z ${CAMERA_Z_BACK[$name]}, $moved units back, expected about $expected"
done

hold_key Up 1.5
shoot_still_scene "$AFTER"

expected=$(awk -v t="$HELD_SECONDS" 'BEGIN { printf "%.2f\n", 3 * t }')
for sphere in "red -3 -1 2" "blue -1 -1 2"; do
    read -r name x y z <<<"$sphere"
    height=$(box_height "$AFTER" "$name")
    [ "$height" -gt $((HEIGHT_BACK[$name] + 4)) ] ||
        e2e_fail "the $name sphere is $height pixels tall after Up, ${HEIGHT_BACK[$name]} before: the camera did not come nearer; see $BACK and $AFTER"
    cameraZ=$(camera_z_for_height "$x" "$y" "$z" "$height")
    moved=$(awk -v b="${CAMERA_Z_BACK[$name]}" -v c="$cameraZ" 'BEGIN { printf "%.2f\n", b - c }')
    awk -v m="$moved" -v e="$expected" 'BEGIN { exit !(m >= 0.6 * e && m <= 1.4 * e) }' ||
        e2e_fail "the $name sphere, $height pixels tall, puts the camera at z $cameraZ: it moved $moved units toward -z from z ${CAMERA_Z_BACK[$name]}, expected about $expected (3 units a second for $HELD_SECONDS s); see $BACK and $AFTER"
    e2e_step "the $name sphere grew from ${HEIGHT_BACK[$name]} to $height pixels: the camera at z $cameraZ, $moved units nearer, expected about $expected"
done

wmctrl -i -c "$GAME_WINDOW"
expect_exit_code 0
