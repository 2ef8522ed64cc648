# The end-to-end harness, sourced by every scenario:
#   bash Tests/EndToEnd/<scenario>.sh <program> [launcher]
# drives the real program on the X display in DISPLAY: build/linux/Game natively, or
# build/windows/Game.exe with the launcher "wine". The test command provides the display
# (Xvfb with openbox) and the Wine prefix; a scenario only uses them.

source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/common.sh"

GAME_TITLE="Morvane's QLT4187 Game"
BOX_TITLE="Exit Program?"
E2E_TIMEOUT_TENTHS=600        # 60 s for a window to appear or a process to end; Wine is slow to start
E2E_SHORT_TIMEOUT_TENTHS=100  # 10 s for the window manager or the focus

E2E_PROGRAM=
E2E_LAUNCHER=
E2E_WORKDIR=
E2E_TMP=
GAME_PID=
GAME_LOG=
GAME_WINDOW=
E2E_RUNS=0

e2e_fail() {
    printf 'FAIL: %s\n' "$*" >&2
    if [ -n "$GAME_LOG" ] && [ -s "$GAME_LOG" ]; then
        printf -- '--- output of the program ---\n' >&2
        cat "$GAME_LOG" >&2
        printf -- '--- end of output ---\n' >&2
    fi
    exit 1
}

e2e_step() { printf '%s\n' "-- $*"; }

e2e_cleanup() {
    if [ -n "$GAME_PID" ] && kill -0 "$GAME_PID" 2>/dev/null; then
        kill "$GAME_PID" 2>/dev/null
        wait "$GAME_PID" 2>/dev/null
    fi
    [ -n "$E2E_TMP" ] && rm -rf "$E2E_TMP"
}

# e2e_init <program> [launcher]
e2e_init() {
    [ $# -ge 1 ] || e2e_fail "usage: bash $0 <program> [launcher, e.g. wine]"
    [ -f "$1" ] || e2e_fail "no program at $1"
    E2E_PROGRAM=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
    E2E_LAUNCHER=${2:-}
    # The game reads data/ from its working directory: GAME_WORKDIR when given, else the
    # build's copy beside the program, or else the repository's own.
    if [ -n "${GAME_WORKDIR:-}" ]; then
        E2E_WORKDIR=$GAME_WORKDIR
    elif [ -d "$(dirname "$E2E_PROGRAM")/data" ]; then
        E2E_WORKDIR=$(dirname "$E2E_PROGRAM")
    else
        E2E_WORKDIR=$GAME_ROOT
    fi
    display_is_usable || e2e_fail "no usable X display in DISPLAY='${DISPLAY:-}' (scripts/test.sh starts one)"
    if [ -n "$E2E_LAUNCHER" ]; then
        export WINEDEBUG=${WINEDEBUG:--all}
        export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
    fi
    E2E_TMP=$(mktemp -d)
    trap e2e_cleanup EXIT
}

e2e_uses_wine() { [ -n "$E2E_LAUNCHER" ]; }

game_is_running() { kill -0 "$GAME_PID" 2>/dev/null; }
game_has_ended() { ! game_is_running; }

# Visible windows whose whole title is $1, newest last.
windows_titled() {
    local pattern
    pattern=$(printf '%s' "$1" | sed 's/[][\.*^$?+(){}|]/\\&/g')
    xdotool search --onlyvisible --name "^$pattern\$" 2>/dev/null
}

window_titled_exists() { [ -n "$(windows_titled "$1")" ]; }

# Starts the program from its working directory and waits for its window; sets GAME_PID
# and GAME_WINDOW. A program that ends before showing its window fails the scenario.
launch_game() {
    E2E_RUNS=$((E2E_RUNS + 1))
    GAME_LOG="$E2E_TMP/run$E2E_RUNS.log"
    window_titled_exists "$GAME_TITLE" && e2e_fail "a window titled \"$GAME_TITLE\" is already open"
    (cd "$E2E_WORKDIR" && exec $E2E_LAUNCHER "$E2E_PROGRAM") >"$GAME_LOG" 2>&1 &
    GAME_PID=$!
    e2e_step "started ${E2E_LAUNCHER:+$E2E_LAUNCHER }$E2E_PROGRAM (pid $GAME_PID) in $E2E_WORKDIR"
    wait_until "$GAME_PID" "$E2E_TIMEOUT_TENTHS" window_titled_exists "$GAME_TITLE" ||
        e2e_fail "no window titled \"$GAME_TITLE\" appeared$(game_is_running || echo ': the program ended')"
    GAME_WINDOW=$(windows_titled "$GAME_TITLE" | tail -n 1)
    focus_window "$GAME_WINDOW"
}

window_has_focus() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }

# Activates the window through the window manager and waits until it has the keyboard focus.
focus_window() {
    timeout 10 xdotool windowactivate --sync "$1" >/dev/null 2>&1
    wait_until "$GAME_PID" "$E2E_SHORT_TIMEOUT_TENTHS" window_has_focus "$1" ||
        e2e_fail "window $1 did not get the focus"
}

# Types key strokes (xdotool names: Escape, ctrl+bracketleft, alt+F4, y) into a window, as
# from the keyboard: the window is given the focus first, and the keys go through the XTEST
# extension to the window with the focus. (Given a window that has the focus, "xdotool key
# --window" does the same, but falls back to sending events to the window itself once it is
# gone, which fails, leaving modifiers held down, when a key closes the window.)
send_keys() {
    local window=$1
    shift
    focus_window "$window"
    xdotool key "$@" || e2e_fail "could not type $*"
}

# Waits for the quit confirmation box; sets BOX_WINDOW.
wait_for_box() {
    wait_until "$GAME_PID" "$E2E_SHORT_TIMEOUT_TENTHS" window_titled_exists "$BOX_TITLE" ||
        e2e_fail "no box titled \"$BOX_TITLE\" appeared$(game_is_running || echo ': the program ended')"
    BOX_WINDOW=$(windows_titled "$BOX_TITLE" | tail -n 1)
    e2e_step "the box \"$BOX_TITLE\" is open"
}

box_is_gone() { ! window_titled_exists "$BOX_TITLE"; }

# answer_box y|n: focuses the open box, presses the key and waits until the box has closed.
answer_box() {
    local key=$1
    send_keys "$BOX_WINDOW" "$key"
    wait_until 0 "$E2E_SHORT_TIMEOUT_TENTHS" box_is_gone || e2e_fail "the box stayed open after \"$key\""
}

# Waits for the program to end and sets GAME_EXIT_CODE (as the shell sees it: -1 is 255).
wait_for_exit() {
    wait_until 0 "$E2E_TIMEOUT_TENTHS" game_has_ended || e2e_fail "the program did not end"
    wait "$GAME_PID"
    GAME_EXIT_CODE=$?
    GAME_PID=
    GAME_WINDOW=
}

expect_exit_code() {
    wait_for_exit
    [ "$GAME_EXIT_CODE" = "$1" ] || e2e_fail "exit code $GAME_EXIT_CODE, expected $1"
    e2e_step "ended with exit code $GAME_EXIT_CODE"
}

expect_running() {
    game_is_running || e2e_fail "the program ended, expected it to run on"
}

# Sets CLIENT_WINDOW to the X window that is the client area. Our platform layer makes the
# titled window the client area itself. Wine's X11 driver gives the titled window the client
# edge as well, and puts the client area, which holds the OpenGL surface, in the one child
# window of the titled window.
find_client_window() {
    if ! e2e_uses_wine; then
        CLIENT_WINDOW=$GAME_WINDOW
        return
    fi
    local children
    children=$(xwininfo -id "$GAME_WINDOW" -children | awk '$1 ~ /^0x/ { print $1 }')
    [ "$(printf '%s\n' "$children" | grep -c .)" = 1 ] ||
        e2e_fail "expected one child window (the client area) in Wine's window, found: $(xwininfo -id "$GAME_WINDOW" -children | tail -n +5)"
    CLIENT_WINDOW=$children
}

# "<width>x<height>" of a window, as the X server has it.
window_size() {
    xwininfo -id "$1" | awk '/^ *Width:/ { w = $2 } /^ *Height:/ { h = $2 } END { print w "x" h }'
}

window_position() {
    xdotool getwindowgeometry --shell "$1" | awk -F= '/^X=/ { x = $2 } /^Y=/ { y = $2 } END { print x "," y }'
}

position_differs() { [ "$(window_position "$1")" != "$2" ]; }

# The window manager handles requests in order: once a move requested after the others has
# been carried out, those before it have been handled too (granted or refused).
wait_for_window_manager() {
    local window=$1 before x y
    before=$(window_position "$window")
    x=${before%,*}
    y=${before#*,}
    xdotool windowmove "$window" $((x + 20)) $((y + 20))
    wait_until "$GAME_PID" "$E2E_SHORT_TIMEOUT_TENTHS" position_differs "$window" "$before" ||
        e2e_fail "the window manager did not move window $window"
}

# Saves the window's pixels as PNG.
take_screenshot() {
    import -window "$1" "png:$2" || e2e_fail "could not take a screenshot of window $1"
}
