#!/usr/bin/env bash
# Builds and runs the game from the repository's root, where data/ is:
#   scripts/run.sh          the native program, build/linux/Game
#   scripts/run.sh --wine   the Windows program, build/windows/Game.exe, under Wine
# It installs only what that needs (scripts/install-dependencies.sh run, and wine with --wine).
# On a desktop the game simply runs. Without a usable X display it says why, installs the
# virtual display's packages (headless), runs the game on one for a few seconds, saves a
# picture of its window as build/screenshot-linux.png or build/screenshot-windows.png, and
# quits it with Esc and Yes in the confirmation box.
# Either way it exits with the game's exit code (1 after Esc and Yes), and says so; a failure
# of its own (a build, or a step on the virtual display) is said as such, and exits non-zero.
# Before the game it rebuilds data/ when a source in Assets/ is newer than what the asset
# builder last made (with the linux preset's AssetBuilder, with --wine too); where the builder
# cannot be built it says in one line that data/ is older and how to rebuild it.
# One run at a time in a checkout: a second one says that another is going on, and waits for
# it to end (they would build the same tree and write the same picture and logs).
set -u
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
cd "$GAME_ROOT" || exit 1

RUN_LOCK="$GAME_ROOT/build/run.lock"
if [ -z "${GAME_RUN_HOLDS_LOCK:-}" ]; then
    mkdir -p "$GAME_ROOT/build"
    if ! flock -n "$RUN_LOCK" true; then
        say "another scripts/run.sh is going on in this checkout (it holds $RUN_LOCK): waiting for it to end"
    fi
    # flock holds the lock for the whole run and keeps it from the processes that the run
    # starts (-o), so that none of them holds it once the run has ended.
    GAME_RUN_HOLDS_LOCK=1 exec flock -o "$RUN_LOCK" bash "${BASH_SOURCE[0]}" "$@"
fi

SECONDS_SHOWN=3

case "${1:-}" in
    "") PRESET=linux PROGRAM="$GAME_ROOT/build/linux/Game" LAUNCHER= INSTALL_GROUPS=(run) ;;
    --wine) PRESET=windows PROGRAM="$GAME_ROOT/build/windows/Game.exe" LAUNCHER=wine INSTALL_GROUPS=(run wine) ;;
    *) echo "usage: $0 [--wine]" >&2; exit 2 ;;
esac
SCREENSHOT="$GAME_ROOT/build/screenshot-$PRESET.png"

# When it is plain already that there is no desktop (no DISPLAY, or xdpyinfo there and no
# server answering), the virtual display's packages are installed with the rest, in one go,
# so that nothing is said to be installed before what is missing.
HEADLESS_INSTALLED=
if [ -z "${DISPLAY:-}" ] || { command -v xdpyinfo >/dev/null && ! display_is_usable; }; then
    INSTALL_GROUPS+=(headless)
    HEADLESS_INSTALLED=yes
fi
bash scripts/install-dependencies.sh "${INSTALL_GROUPS[@]}" || exit 1

# Why there is no desktop to show the game on, or nothing when there is one.
why_no_desktop() {
    if [ -z "${DISPLAY:-}" ]; then
        echo "DISPLAY is not set"
    elif ! display_is_usable; then
        echo "DISPLAY is $DISPLAY, but no X server answers there"
    fi
}

# Says how the game ended, and where, and ends this script with the game's own exit code, so
# that a caller reads the same code from a desktop run and from a virtual display's.
exit_as_the_game() {
    local code=$1 where=$2 meaning
    case $code in
        0) meaning="the window was closed" ;;
        1) meaning="quitting was confirmed" ;;
        255) meaning="-1: the window could not be set up" ;;
        *) meaning="not a code that the game gives" ;;
    esac
    say "the game ended with exit code $code ($meaning) on $where; run.sh exits with the same code"
    exit "$code"
}

# The first source of Assets/ (README.md aside) that is newer than what the asset builder
# last made: its stamp under build/, or else the oldest file it makes in data/ (all but the
# shaders, which are written by hand). Nothing when data/ is up to date.
DATA_STAMP="$GAME_ROOT/build/data-from-assets.stamp"
newer_asset_source() {
    local made
    made=$(find data -path data/Shaders -prune -o -type f -printf '%T@ %p\n' | sort -n | head -n 1 | cut -d' ' -f2-)
    [ -n "$made" ] || { echo "Assets"; return; }
    if [ -f "$DATA_STAMP" ] && [ "$DATA_STAMP" -nt "$made" ]; then made=$DATA_STAMP; fi
    find Assets -type f ! -name '*.md' -newer "$made" -print -quit
}

# Rebuilds data/ from Assets/ when a source is newer, with the linux preset's asset builder
# (a native tool, so --wine uses it too). Where the builder cannot be built (its libraries
# missing), says so in one line and goes on with data/ as it is.
refresh_data() {
    local source builder="$GAME_ROOT/build/linux/Tools/AssetBuilder/AssetBuilder"
    source=$(newer_asset_source)
    [ -n "$source" ] || return 0
    say "$source is newer than data/: rebuilding data/ with the linux preset's asset builder"
    if ! cmake --preset linux >"$GAME_ROOT/build/configure-linux.log" 2>&1 ||
        ! ninja -C "$GAME_ROOT/build/linux" -t query AssetBuilder >/dev/null 2>&1 ||
        ! cmake --build --preset linux --target AssetBuilder; then
        warn "data/ is older than $source and the game shows the old data: the asset builder could not be built (see build/configure-linux.log; it needs scripts/install-dependencies.sh assets); rebuild with: cmake --preset linux && cmake --build --preset linux --target AssetBuilder && build/linux/Tools/AssetBuilder/AssetBuilder build Assets data"
        return 0
    fi
    "$builder" build Assets data || die "the asset builder failed (above): mend the source and run again"
    touch "$DATA_STAMP"
}

NO_DESKTOP=$(why_no_desktop)
if [ -n "$NO_DESKTOP" ] && [ -z "$HEADLESS_INSTALLED" ]; then
    bash scripts/install-dependencies.sh headless || exit 1
fi

refresh_data

say "building the $PRESET preset"
cmake --preset "$PRESET" >"$GAME_ROOT/build/configure-$PRESET.log" 2>&1 ||
    { cat "$GAME_ROOT/build/configure-$PRESET.log"; die "configuring the $PRESET preset failed"; }
cmake --build --preset "$PRESET" --target Game || die "building the game failed"

if [ -z "$NO_DESKTOP" ]; then
    if [ -n "$LAUNCHER" ]; then prepare_wine_prefix || exit 1; fi
    say "running $PROGRAM on $DISPLAY"
    $LAUNCHER "$PROGRAM"
    exit_as_the_game $? "the desktop $DISPLAY"
fi

# No display to show the game on: a virtual one, driven as a player would.
say "no desktop to show the game on ($NO_DESKTOP): running it on a virtual display"
source "$GAME_ROOT/Tests/EndToEnd/common.sh"
start_virtual_display
if [ -n "$LAUNCHER" ]; then prepare_wine_prefix || exit 1; fi
GAME_WORKDIR=$GAME_ROOT e2e_init "$PROGRAM" $LAUNCHER
trap 'e2e_cleanup; stop_wine; stop_virtual_display' EXIT

launch_game
say "the game's window is open; letting it run for $SECONDS_SHOWN seconds"
sleep "$SECONDS_SHOWN"
game_is_running || e2e_fail "the game ended by itself"
find_client_window
take_screenshot "$CLIENT_WINDOW" "$SCREENSHOT"
say "saved a picture of the window's client area: $SCREENSHOT"

say "quitting: Esc, then Yes in the box \"$BOX_TITLE\""
send_keys "$GAME_WINDOW" Escape
wait_for_box
answer_box y
wait_for_exit
say "picture of the game: $SCREENSHOT"
exit_as_the_game "$GAME_EXIT_CODE" "the virtual display $DISPLAY"
