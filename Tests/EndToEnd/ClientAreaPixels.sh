# What the client area shows: opaque black while nothing is drawn on the cleared frame, the
# scene once it is drawn. The picture is kept beside the test as client-area.png.
source "$(dirname "$0")/common.sh"
e2e_init "$@"

SCREENSHOT="$PWD/client-area$(e2e_uses_wine && echo -wine).png"

# "<width> <height> <distinct colours> <largest channel value> <opaque>" of the picture.
picture_summary() {
    identify -format '%w %h %k %[max] %[opaque]' "$SCREENSHOT"
}

client_area_is_black() {
    take_screenshot "$CLIENT_WINDOW" "$SCREENSHOT"
    [ "$(picture_summary)" = "800 600 1 0 true" ]
}

# TODO: the scene's check, to be written once the scene is drawn: black background, the
# pyramid and the plane, the red and blue spheres and the transparent green and yellow ones
# where the camera sees them. Until then a client area that is not black is reported, and
# the scenario is counted as skipped, not passed.
check_scene_is_drawn() {
    printf 'SKIPPED: the client area is not black (%s) and the scene check is not written yet; see %s\n' \
        "$(picture_summary)" "$SCREENSHOT"
    exit 77
}

launch_game
find_client_window
# The window may show its class background until the first frame is presented.
if wait_until "$GAME_PID" "$E2E_SHORT_TIMEOUT_TENTHS" client_area_is_black; then
    e2e_step "the client area is opaque black: $(picture_summary)"
else
    game_is_running || e2e_fail "the program ended"
    # One colour that is not black is neither the cleared frame nor a scene.
    read -r _ _ colours _ _ <<<"$(picture_summary)"
    [ "$colours" -gt 1 ] || e2e_fail "the client area is one colour, not black: $(picture_summary); see $SCREENSHOT"
    check_scene_is_drawn
fi
wmctrl -i -c "$GAME_WINDOW"
expect_exit_code 0
