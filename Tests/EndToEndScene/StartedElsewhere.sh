# Started from a folder that holds no data/ (a shortcut with another start folder, a terminal
# elsewhere), the game cannot open its data files: each loader goes without them in silence,
# and once the scene is built one report says where the game looked and what it missed.
# After OK the game goes on, drawing nothing, until its window is closed.
# The folder is named in three scripts and a symbol: the report names it as it is written,
# natively and in Game.exe, whose manifest makes UTF-8 the code page of the ...A functions.
source "$(dirname "$0")/../EndToEnd/common.sh"
source "$(dirname "$0")/Scene.sh"
# Under Wine the debugger output goes to Wine's debug channel, on standard error.
export WINEDEBUG=warn+debugstr
e2e_init "$@"

GAME_ELSEWHERE="$E2E_TMP/Ünïcødé ☃ игра"
mkdir -p "$GAME_ELSEWHERE"
E2E_WORKDIR=$GAME_ELSEWHERE

start_scene StartedElsewhere
answer_reports 1
e2e_step "a report was shown and answered"

# Wine quotes the debugger output as C text (a backslash doubled, a line break as \n, each byte
# beyond ASCII as \xNN) and cuts it off after some 300 characters, well after the working
# directory's line.
quoted_as_wine_does() {
    printf '%s' "$1" | perl -pe 's/\\/\\\\/g; s/([\x80-\xff])/sprintf("\\x%02x", ord $1)/ge'
}

if e2e_uses_wine; then
    directory="Z:${GAME_ELSEWHERE//\//\\}"
    grep -qF -- "$(quoted_as_wine_does "Working directory: $directory")\n" "$GAME_LOG" ||
        e2e_fail "the report does not name the working directory $directory as it is written"
    e2e_step "it names the working directory as it is written: $directory"
else
    # The native layer writes the debugger output to standard error.
    expected="Some of the game's data files could not be opened, so the scene goes without them.
Working directory: $GAME_ELSEWHERE
Files that could not be opened:
data/pyramid.msh
data/OpaqueDefault.material
data/plane.msh
data/sphere.msh
data/OpaqueRed.material
data/OpaqueBlue.material
data/TransparentGreen.material
data/TransparentYellow.material

$(cat "$GAME_ROOT/Tests/Support/DataFolderAdvice.txt")"
    [ "$(cat "$GAME_LOG")" = "$expected" ] ||
        e2e_fail "the report said: $(cat "$GAME_LOG"), expected: $expected"
    e2e_step "it names the working directory and the eight files, and says where to start the game"
fi

# A second report would come with the next frames: a second of the game's own work goes by.
wait_for_processor_time 1
window_titled_exists "$REPORT_TITLE" && e2e_fail "a second report is open"
SHOT=$(picture_path frame)
take_screenshot "$CLIENT_WINDOW" "$SHOT"
[ "$(identify -format '%k %[max]' "$SHOT")" = "1 0" ] || e2e_fail "the frame is not plain black; see $SHOT"
e2e_step "the game goes on, with nothing to draw"

wmctrl -i -c "$GAME_WINDOW"
expect_exit_code 0
