# The release package as a player gets it: made by the package target, unpacked into a fresh
# folder whose path has spaces and letters beyond ASCII, and Game.exe started from there in a
# fresh Wine prefix with that folder as its working directory, as a double-click in Explorer
# starts it. The zip holds what the README promises (Game.exe with one manifest; what that
# manifest and the version resource say is GameExeResourceTests' part), the scene shows, Esc
# and Yes end it with 1.
#   bash ReleasePackage.sh <cmake> <build directory> <package name> <wine>
source "$(dirname "$0")/../EndToEnd/common.sh"
source "$(dirname "$0")/../EndToEndScene/Scene.sh"
[ $# = 4 ] || e2e_fail "usage: bash $0 <cmake> <build directory> <package name> <wine>"
CMAKE=$1 BUILD_DIR=$2 PACKAGE=$3 LAUNCHER=$4

PLACE=$(mktemp -d)
FOLDER="$PLACE/Spiele für Änne/Démo – Morvane"
GAME_DIR="$FOLDER/$PACKAGE"
GAME_LOG_DIR="$PLACE/logs"
cleanup() {
    e2e_cleanup
    stop_wine
    rm -rf "$PLACE"
}
trap cleanup EXIT

e2e_step "making the package"
"$CMAKE" --build "$BUILD_DIR" --target package || e2e_fail "the package target failed"
mkdir -p "$FOLDER"
(cd "$FOLDER" && "$CMAKE" -E tar xf "$BUILD_DIR/$PACKAGE.zip") || e2e_fail "could not unpack $BUILD_DIR/$PACKAGE.zip"
e2e_step "unpacked into $FOLDER"

[ -f "$GAME_DIR/Game.exe" ] || e2e_fail "no $PACKAGE/Game.exe in the zip: $(ls -R "$FOLDER")"
diff -r "$GAME_ROOT/data" "$GAME_DIR/data" || e2e_fail "the zip's data/ differs from the repository's"
manifests=$(grep -ao '<assembly xmlns' "$GAME_DIR/Game.exe" | wc -l)
[ "$manifests" = 1 ] || e2e_fail "Game.exe holds $manifests manifests, expected 1"
for phrase in "A, D" "W, S" "Q, E" "Up, Down" "Left, Right" "Esc" "Yes ends it" "Alt+F4" "data folder" \
    "the folder it is started in" "shortcut made from Game.exe" '"Start in"'; do
    grep -qF "$phrase" "$GAME_DIR/ReadMe.txt" || e2e_fail "ReadMe.txt does not say \"$phrase\""
done
# Statically linked, whatever else the link takes in: the C++ and GCC run times and the
# MinGW-w64 start-up code, each with the notice the list names.
NOTICES="$GAME_DIR/Licences/ReadMe.txt"
for part in libstdc++.a libgcc.a crt2.o; do
    grep -qF "  $part  " "$NOTICES" || e2e_fail "the licence notices do not name $part"
done
while read -r notice; do
    [ -s "$GAME_DIR/Licences/$notice" ] || e2e_fail "Licences/ReadMe.txt names $notice, which is missing or empty"
done < <(grep -oE '[^ ]+\.txt' "$NOTICES" | sort -u)
e2e_step "the zip holds Game.exe with one manifest, data/, ReadMe.txt and the licence notices"

prepare_wine_prefix "$PLACE/fresh wine prefix" || e2e_fail "could not make a fresh Wine prefix"
GAME_WORKDIR=$GAME_DIR e2e_init "$GAME_DIR/Game.exe" "$LAUNCHER"
trap cleanup EXIT

start_scene ReleasePackage
SHOT=$(picture_path first-frame)
shoot_scene "$SHOT"
while read -r name x y z; do
    expect_sphere_centre "$SHOT" "$name" "$x" "$y" "$z"
done <<<"$SCENE_SPHERES"

send_keys "$GAME_WINDOW" Escape
wait_for_box
answer_box y
expect_exit_code 1
