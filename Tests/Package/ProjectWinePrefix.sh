# The Windows build's tests run in the project's own Wine prefix, whatever starts them: a
# Windows program run through the build's emulator, with no WINEPREFIX given and a home of
# its own, leaves that home without a ~/.wine and runs in the project's prefix.
#   bash ProjectWinePrefix.sh <emulator> <project prefix> <program.exe> [arguments...]
set -u
[ $# -ge 3 ] || { echo "usage: bash $0 <emulator> <project prefix> <program.exe> [arguments...]" >&2; exit 2; }
EMULATOR=$1 PREFIX=$2
shift 2
HOME_DIR=$(mktemp -d)
trap 'rm -rf "$HOME_DIR"' EXIT

env -u WINEPREFIX HOME="$HOME_DIR" WINEDEBUG=-all "$EMULATOR" "$@" >"$HOME_DIR/output.txt" 2>&1 ||
    { cat "$HOME_DIR/output.txt"; echo "FAIL: $* failed under $EMULATOR" >&2; exit 1; }
if [ -e "$HOME_DIR/.wine" ]; then
    echo "FAIL: $* ran in the user's own prefix, ~/.wine, not in $PREFIX" >&2
    exit 1
fi
[ -f "$PREFIX/system.reg" ] || { echo "FAIL: the project's prefix $PREFIX was not made" >&2; exit 1; }
echo "$* ran in $PREFIX"
