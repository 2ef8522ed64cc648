# Two builds of one commit give the same Game.exe and the same release package, byte for byte:
# the build folder given, and a second one configured here from the same sources in another
# place, each make the package; their Game.exe and their zips are compared.
#   bash SameBytesTwice.sh <cmake> <source directory> <build directory> <package name>
set -u
[ $# = 4 ] || { echo "usage: bash $0 <cmake> <source directory> <build directory> <package name>" >&2; exit 2; }
CMAKE=$1 SOURCE_DIR=$2 BUILD_DIR=$3 PACKAGE=$4
SECOND_DIR="$BUILD_DIR/SameBytesTwice"
fail() { echo "FAIL: $*" >&2; exit 1; }
trap 'rm -rf "$SECOND_DIR"' EXIT

echo "--- the package of $BUILD_DIR"
"$CMAKE" --build "$BUILD_DIR" --target package >/dev/null || fail "the package target failed in $BUILD_DIR"

# The same toolchain and build type as the first; the tests are not part of the package.
echo "--- a second build in $SECOND_DIR"
rm -rf "$SECOND_DIR"
"$CMAKE" -S "$SOURCE_DIR" -B "$SECOND_DIR" -G Ninja \
    "-DCMAKE_TOOLCHAIN_FILE=$(sed -n 's/^CMAKE_TOOLCHAIN_FILE:[A-Z]*=//p' "$BUILD_DIR/CMakeCache.txt")" \
    "-DCMAKE_BUILD_TYPE=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$BUILD_DIR/CMakeCache.txt")" \
    -DGAME_BUILD_TESTS=OFF >"$BUILD_DIR/SameBytesTwice-configure.log" 2>&1 ||
    { cat "$BUILD_DIR/SameBytesTwice-configure.log"; fail "configuring the second build failed"; }
"$CMAKE" --build "$SECOND_DIR" --target package --parallel 4 >"$BUILD_DIR/SameBytesTwice-build.log" 2>&1 ||
    { tail -n 40 "$BUILD_DIR/SameBytesTwice-build.log"; fail "the second build failed"; }

status=0
for file in Game.exe "$PACKAGE.zip"; do
    sha256sum "$BUILD_DIR/$file" "$SECOND_DIR/$file"
    if ! cmp "$BUILD_DIR/$file" "$SECOND_DIR/$file"; then
        echo "FAIL: $file differs between the two builds" >&2
        status=1
    fi
done
exit $status
