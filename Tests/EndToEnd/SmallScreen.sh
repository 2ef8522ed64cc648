# On a screen smaller than the window, 640 by 480, the window manager neither shrinks the
# window to the screen nor resizes it later: told that the size is fixed, it lets the window
# run past the screen's right and bottom edges. Natively the client area is 800 by 600 there.
# Game.exe's window is limited before the window manager sees it: Wine's CreateWindowExA, as
# Windows' does for a new overlapped window, makes it no larger than the screen's maximum
# tracking size (the screen and the sizing frame), so its client area is smaller.
# It needs a screen of that size, so it starts a display of its own (and, for Game.exe, a Wine
# prefix of its own, whose programs would otherwise show on the display that started it).
source "$(dirname "$0")/common.sh"
e2e_init "$@"

SCREEN_SIZE=640x480
GAME_LOG_DIR="$E2E_TMP/display"  # not the logs of the test command's own display
trap 'e2e_cleanup; stop_wine; stop_virtual_display' EXIT
GAME_SCREEN_SIZE=$SCREEN_SIZE start_virtual_display
[ "$(xdpyinfo | awk '/dimensions:/ { print $2 }')" = "$SCREEN_SIZE" ] || e2e_fail "the display is not $SCREEN_SIZE"
if e2e_uses_wine; then
    prepare_wine_prefix "$E2E_TMP/wine prefix" || e2e_fail "could not make a Wine prefix"
fi

# "<x> <y> <width> <height>" of the client area on the screen.
client_geometry() {
    xwininfo -id "$CLIENT_WINDOW" | awk '/Absolute upper-left X:/ { x = $NF } /Absolute upper-left Y:/ { y = $NF }
        /^ *Width:/ { w = $2 } /^ *Height:/ { h = $2 } END { print x, y, w, h }'
}

# The client area runs past the screen's right and bottom edges; natively it is 800x600.
expect_client_area_past_the_screen() {
    local x y width height
    read -r x y width height < <(client_geometry)
    if ! e2e_uses_wine; then
        [ "${width}x$height" = 800x600 ] ||
            e2e_fail "client area ${width}x$height on the $SCREEN_SIZE screen $1, expected 800x600"
    fi
    [ $((x + width)) -gt 640 ] && [ $((y + height)) -gt 480 ] ||
        e2e_fail "the client area, ${width}x$height at $x,$y, was fitted into the $SCREEN_SIZE screen $1"
    e2e_step "client area ${width}x$height at $x,$y on the $SCREEN_SIZE screen $1"
}

launch_game
find_client_window
expect_client_area_past_the_screen "when shown"
read -r _ _ shown_width shown_height < <(client_geometry)
wait_for_window_manager "$GAME_WINDOW"
expect_client_area_past_the_screen "after the window manager moved it"
read -r _ _ width height < <(client_geometry)
[ "${width}x$height" = "${shown_width}x$shown_height" ] ||
    e2e_fail "the client area went from ${shown_width}x$shown_height to ${width}x$height when the window was moved"

wmctrl -i -c "$GAME_WINDOW"
expect_exit_code 0
