# The end-to-end harness, sourced by every scenario:
#   bash Tests/EndToEnd/<scenario>.sh <program> [launcher]
# drives the real program on the X display in DISPLAY: build/linux/Game natively, or
# build/windows/Game.exe with the launcher "wine". The test command provides the display
# (Xvfb with openbox) and the Wine prefix; a scenario only uses them.

source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/common.sh"

GAME_TITLE="Morvane's QLT4187 Game"
BOX_TITLE="Exit Program?"
REPORT_TITLE="Error"
# 60 s for whatever a step waits for: a window, a box, the focus, a picture, a process end.
# Wine is slow to start, and a busy machine slower still; a wait that succeeds ends at once.
E2E_TIMEOUT_TENTHS=600

E2E_PROGRAM=
E2E_LAUNCHER=
E2E_WORKDIR=
E2E_TMP=
GAME_PID=
GAME_LOG=
GAME_WINDOW=
GAME_WINDOW_PID=
E2E_HELPER_PIDS=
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

# process_tree <pid>: the process and all its descendants.
process_tree() {
    local child
    echo "$1"
    for child in $(pgrep -P "$1"); do
        process_tree "$child"
    done
}

processes_ended() { ! kill -0 "$@" 2>/dev/null; }

# end_processes <pid>...: ends the processes with all that they started, forcibly if they
# have not ended within the long timeout.
end_processes() {
    local pid pids=
    for pid in "$@"; do
        kill -0 "$pid" 2>/dev/null && pids+=" $(process_tree "$pid" | tr '\n' ' ')"
    done
    [ -n "${pids// /}" ] || return 0
    # shellcheck disable=SC2086
    kill $pids 2>/dev/null
    # shellcheck disable=SC2086
    wait_until 0 "$E2E_TIMEOUT_TENTHS" processes_ended $pids || kill -KILL $pids 2>/dev/null
}

# Ends what the scenario started: the program as launched (with what it started, as apitrace
# starts the traced program), the process that shows the game's window (under Wine the
# Windows program, which must not outlive a failed scenario to fail the next one), and the
# helpers registered with e2e_started.
e2e_cleanup() {
    # shellcheck disable=SC2086
    end_processes $GAME_PID $GAME_WINDOW_PID $E2E_HELPER_PIDS
    [ -n "$GAME_PID" ] && wait "$GAME_PID" 2>/dev/null
    [ -n "$E2E_TMP" ] && rm -rf "$E2E_TMP"
}

# e2e_started <pid>: a helper process of the scenario, ended with it.
e2e_started() { E2E_HELPER_PIDS+=" $1"; }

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
    display_is_usable || e2e_fail "no usable X display in DISPLAY='${DISPLAY:-}': run the scenario on a virtual one with scripts/on-virtual-display.sh"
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

# window_titled <title>: sets FOUND_WINDOW to the newest visible window with the title.
# A step acts on the window of this one search: Wine unmaps and maps its windows while it
# makes them, so a second search may find none.
window_titled() {
    FOUND_WINDOW=$(windows_titled "$1" | tail -n 1)
    [ -n "$FOUND_WINDOW" ]
}

# wait_for_window <title> <what it is>: waits until a window with the title is shown; sets
# FOUND_WINDOW. A program that ends first fails the scenario.
wait_for_window() {
    wait_until "$GAME_PID" "$E2E_TIMEOUT_TENTHS" window_titled "$1" ||
        e2e_fail "no $2 titled \"$1\" appeared$(game_is_running || echo ': the program ended')"
}

window_is_gone() { ! xwininfo -id "$1" >/dev/null 2>&1; }

# wait_until_gone <window> <what it is> <after what>
wait_until_gone() {
    wait_until 0 "$E2E_TIMEOUT_TENTHS" window_is_gone "$1" || e2e_fail "the $2 stayed open after $3"
}

# launch_game [command...]: starts the program from its working directory, under the
# command when one is given (as apitrace traces it), and waits for its window; sets
# GAME_PID, GAME_WINDOW and GAME_WINDOW_PID, the process that shows the window.
launch_game() {
    E2E_RUNS=$((E2E_RUNS + 1))
    GAME_LOG="$E2E_TMP/run$E2E_RUNS.log"
    window_titled_exists "$GAME_TITLE" && e2e_fail "a window titled \"$GAME_TITLE\" is already open"
    # shellcheck disable=SC2086
    (cd "$E2E_WORKDIR" && exec "$@" $E2E_LAUNCHER "$E2E_PROGRAM") >"$GAME_LOG" 2>&1 &
    GAME_PID=$!
    e2e_step "started ${*:+$* }${E2E_LAUNCHER:+$E2E_LAUNCHER }$E2E_PROGRAM (pid $GAME_PID) in $E2E_WORKDIR"
    wait_for_window "$GAME_TITLE" window
    GAME_WINDOW=$FOUND_WINDOW
    GAME_WINDOW_PID=$(xdotool getwindowpid "$GAME_WINDOW" 2>/dev/null)
}

window_has_focus() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }

# window_takes_focus <window>: true once the window has the keyboard focus; until then asks
# the window manager to activate it, again each second, as a request for a window that is
# not mapped yet (or for a while again, under Wine) goes unheard.
FOCUS_POLLS=0
window_takes_focus() {
    window_has_focus "$1" && return 0
    ((FOCUS_POLLS++ % 10 == 0)) && xdotool windowactivate "$1"
    return 1
}

focus_window() {
    FOCUS_POLLS=0
    wait_until "$GAME_PID" "$E2E_TIMEOUT_TENTHS" window_takes_focus "$1" ||
        e2e_fail "window $1 did not get the focus$(game_is_running || echo ': the program ended')"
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

# A box that has drawn its text and buttons runs its own message loop, which takes the keys.
window_is_drawn() {
    capture_window "$1" "$E2E_TMP/drawn.png" && [ "$(identify -format '%k' "$E2E_TMP/drawn.png")" -gt 1 ]
}

# wait_for_box_window <title> <what it is>: waits until a box with the title is shown and
# drawn; sets FOUND_WINDOW.
wait_for_box_window() {
    wait_for_window "$1" "$2"
    wait_until "$GAME_PID" "$E2E_TIMEOUT_TENTHS" window_is_drawn "$FOUND_WINDOW" ||
        e2e_fail "the $2 titled \"$1\" never drew itself"
}

# Waits for the quit confirmation box; sets BOX_WINDOW.
wait_for_box() {
    wait_for_box_window "$BOX_TITLE" box
    BOX_WINDOW=$FOUND_WINDOW
    e2e_step "the box \"$BOX_TITLE\" is open"
}

# answer_box y|n: focuses the open box, presses the key and waits until the box has closed.
answer_box() {
    send_keys "$BOX_WINDOW" "$1"
    wait_until_gone "$BOX_WINDOW" box "\"$1\""
}

# answer_reports <count>: answers that many reports with Return (OK), each as it comes.
answer_reports() {
    local answered
    for ((answered = 0; answered < $1; answered++)); do
        wait_for_box_window "$REPORT_TITLE" "report (after $answered of $1)"
        send_keys "$FOUND_WINDOW" Return
        wait_until_gone "$FOUND_WINDOW" report Return
    done
}

# Processor time that the program has used so far, in clock ticks (user and system).
game_processor_ticks() { awk '{ print $14 + $15 }' "/proc/${GAME_WINDOW_PID:-$GAME_PID}/stat"; }

# wait_for_processor_time <seconds>: waits until the program has used that much more
# processor time: a span of the program's own work, where a sleep would measure the
# machine's load instead.
PROCESSOR_TICKS_WANTED=0
has_used_ticks() { [ "$(game_processor_ticks)" -ge "$PROCESSOR_TICKS_WANTED" ]; }
wait_for_processor_time() {
    PROCESSOR_TICKS_WANTED=$(awk -v t="$(game_processor_ticks)" -v s="$1" -v hz="$(getconf CLK_TCK)" \
        'BEGIN { printf "%d", t + s * hz }')
    wait_until "$GAME_PID" "$E2E_TIMEOUT_TENTHS" has_used_ticks ||
        e2e_fail "the program did not use $1 s of processor time$(game_is_running || echo ': the program ended')"
}

# Waits for the program to end and sets GAME_EXIT_CODE (as the shell sees it: -1 is 255).
wait_for_exit() {
    wait_until 0 "$E2E_TIMEOUT_TENTHS" game_has_ended || e2e_fail "the program did not end"
    wait "$GAME_PID"
    GAME_EXIT_CODE=$?
    # What the launched program started (a traced program) ends with it.
    wait_until 0 "$E2E_TIMEOUT_TENTHS" processes_ended "$GAME_WINDOW_PID" ||
        e2e_fail "the process $GAME_WINDOW_PID that showed the window did not end"
    GAME_PID=
    GAME_WINDOW=
    GAME_WINDOW_PID=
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
# window of the titled window, which it may make after it has shown the titled window.
child_windows() { xwininfo -id "$1" -children | awk '$1 ~ /^0x/ { print $1 }'; }
has_one_child() { [ "$(child_windows "$1" | grep -c .)" = 1 ]; }
find_client_window() {
    if ! e2e_uses_wine; then
        CLIENT_WINDOW=$GAME_WINDOW
        return
    fi
    wait_until "$GAME_PID" "$E2E_TIMEOUT_TENTHS" has_one_child "$GAME_WINDOW" ||
        e2e_fail "expected one child window (the client area) in Wine's window, found: $(xwininfo -id "$GAME_WINDOW" -children | tail -n +5)"
    CLIENT_WINDOW=$(child_windows "$GAME_WINDOW")
}

# The game runs its loop once the client area shows a frame of the scene: the top rows the
# clear's black, the rest more than that. Until the first frame the window may show its
# class background, or black alone.
FRAME_SHOT=
client_area_shows_frame() {
    capture_window "$CLIENT_WINDOW" "$FRAME_SHOT" &&
        [ "$(identify -format '%k %[max]' "$FRAME_SHOT[800x250+0+0]")" = "1 0" ] &&
        [ "$(identify -format '%k' "$FRAME_SHOT")" -gt 1 ]
}

# wait_for_first_frame [picture]: waits until the client area (CLIENT_WINDOW, which it
# sets) shows a frame, and keeps that picture where named. What a scenario does to the
# window before then meets a program that is still starting.
wait_for_first_frame() {
    find_client_window
    FRAME_SHOT=${1:-$E2E_TMP/first-frame.png}
    wait_until "$GAME_PID" "$E2E_TIMEOUT_TENTHS" client_area_shows_frame ||
        e2e_fail "the client area never showed a frame of the scene, black at the top: $(identify -format '%k colours, the largest value %[max]' "$FRAME_SHOT[800x250+0+0]" 2>&1) in its top rows; see $FRAME_SHOT"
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
    wait_until "$GAME_PID" "$E2E_TIMEOUT_TENTHS" position_differs "$window" "$before" ||
        e2e_fail "the window manager did not move window $window"
}

# capture_window <window> <picture>: saves the window's pixels as PNG; false while the
# window cannot be read (not mapped, for one), so that a wait for a picture can go on.
capture_window() { import -window "$1" "png:$2" 2>/dev/null; }

take_screenshot() {
    capture_window "$1" "$2" || e2e_fail "could not take a screenshot of window $1"
}
