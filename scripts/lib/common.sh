# Shared by the project's scripts (sourced, not run): where the repository is, messages,
# the virtual X display with its window manager, and the Wine prefix.

GAME_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
GAME_LOG_DIR="$GAME_ROOT/build/logs"

say() { printf '==> %s\n' "$*"; }
warn() { printf 'warning: %s\n' "$*" >&2; }
die() { printf 'error: %s\n' "$*" >&2; exit 1; }

# True when DISPLAY names an X server that answers.
display_is_usable() {
    [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1
}

# Now in tenths of a second.
tenths_now() { local now=${EPOCHREALTIME/./}; echo $((now / 100000)); }

# Waits up to $2 tenths of a second for the command in $3... to succeed, by the clock: on a
# busy machine the command itself may take most of that time. The command runs in this
# shell, so the variables it sets are there for the caller.
# Gives up early when the process $1 (0 for none) has ended.
wait_until() {
    local pid=$1 deadline
    deadline=$(($(tenths_now) + $2))
    shift 2
    while :; do
        "$@" >/dev/null 2>&1 && return 0
        if [ "$pid" != 0 ] && ! kill -0 "$pid" 2>/dev/null; then
            return 1
        fi
        [ "$(tenths_now)" -lt "$deadline" ] || return 1
        sleep 0.1
    done
}

x_display_answers() { xdpyinfo -display "$1"; }

# our_display_answers <number> <pid>: the server that answers there is the one with that pid,
# as its lock file says: a server that lost the race for the number ends, while the winner's,
# someone else's, answers.
our_display_answers() {
    [ "$(tr -d ' ' <"/tmp/.X$1-lock" 2>/dev/null)" = "$2" ] && x_display_answers ":$1"
}

window_manager_runs() { wmctrl -m; }

# Starts Xvfb on the first free display number from GAME_DISPLAY_FROM (default 90) on, with
# a screen of GAME_SCREEN_SIZE (default 1280x1024), then openbox on it, and exports DISPLAY.
# Sets GAME_XVFB_PID and GAME_OPENBOX_PID.
start_virtual_display() {
    mkdir -p "$GAME_LOG_DIR"
    local number=${GAME_DISPLAY_FROM:-90} last
    last=$((number + 100))
    GAME_XVFB_PID=
    for ((; number < last; number++)); do
        # A lock file or socket means the number is taken, possibly by a server just starting.
        [ -e "/tmp/.X$number-lock" ] || [ -e "/tmp/.X11-unix/X$number" ] && continue
        Xvfb ":$number" -screen 0 "${GAME_SCREEN_SIZE:-1280x1024}x24" -nolisten tcp >"$GAME_LOG_DIR/xvfb.log" 2>&1 &
        GAME_XVFB_PID=$!
        if wait_until "$GAME_XVFB_PID" 100 our_display_answers "$number" "$GAME_XVFB_PID"; then
            break
        fi
        # Lost a race for the number, or the server failed: try the next one.
        kill "$GAME_XVFB_PID" 2>/dev/null
        wait "$GAME_XVFB_PID" 2>/dev/null
        GAME_XVFB_PID=
    done
    [ -n "$GAME_XVFB_PID" ] || die "could not start Xvfb (see $GAME_LOG_DIR/xvfb.log)"
    export DISPLAY=":$number"

    openbox --sm-disable --config-file "$GAME_ROOT/scripts/lib/openbox-rc.xml" >"$GAME_LOG_DIR/openbox.log" 2>&1 &
    GAME_OPENBOX_PID=$!
    wait_until "$GAME_OPENBOX_PID" 100 window_manager_runs ||
        die "openbox did not start on $DISPLAY (see $GAME_LOG_DIR/openbox.log)"
    say "virtual display $DISPLAY with openbox"
}

stop_virtual_display() {
    local pid
    for pid in ${GAME_OPENBOX_PID:-} ${GAME_XVFB_PID:-}; do
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
    GAME_OPENBOX_PID=
    GAME_XVFB_PID=
}

# use_wine_prefix [prefix]: exports the Wine prefix, by default the project's own under
# build/, and what every run in it needs. Mono and Gecko are left out: the game needs neither,
# and their installers would ask on the display.
use_wine_prefix() {
    export WINEPREFIX="${1:-$GAME_ROOT/build/wine-prefix}"
    export WINEDEBUG=${WINEDEBUG:--all}
    export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
}

# make_wine_prefix: makes the exported prefix if it is not there yet, once: programs started
# side by side wait, on a lock beside the prefix, for the one that makes it. Its messages go
# to standard error, as it also runs before programs whose output is read.
make_wine_prefix() {
    [ -f "$WINEPREFIX/system.reg" ] && return 0
    mkdir -p "$GAME_LOG_DIR" "$(dirname "$WINEPREFIX")"
    (
        flock 9 || exit 1
        [ -f "$WINEPREFIX/system.reg" ] && exit 0
        say "creating the Wine prefix $WINEPREFIX" >&2
        wineboot -i >"$GAME_LOG_DIR/wineboot.log" 2>&1 ||
            { warn "wineboot failed (see $GAME_LOG_DIR/wineboot.log)"; exit 1; }
        # The prefix is complete only once the server that wrote it has gone.
        wineserver -w
    ) 9>"${WINEPREFIX%/}.lock"
}

# prepare_wine_prefix [prefix]: the prefix (as use_wine_prefix), made once, with no Wine
# program left running in it.
prepare_wine_prefix() {
    use_wine_prefix "$@"
    make_wine_prefix || return 1
    wineserver -w
}

# Ends this prefix's Wine server and whatever still runs in it.
stop_wine() {
    [ -n "${WINEPREFIX:-}" ] && wineserver -k 2>/dev/null
    return 0
}
