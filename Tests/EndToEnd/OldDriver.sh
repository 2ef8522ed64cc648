# On a driver that gives OpenGL 2.1 (Mesa told so; Wine passes the environment on to it) the
# game says once what it needs and what it found, and ends with -1 once the player has read
# it, instead of a report for each program that cannot link and a black window.
source "$(dirname "$0")/common.sh"
# Under Wine the debugger output goes to Wine's debug channel, on standard error.
export WINEDEBUG=warn+debugstr
e2e_init "$@"

export MESA_GL_VERSION_OVERRIDE=2.1
launch_game
answer_reports 1
e2e_step "one report was shown and answered"
expect_exit_code 255
grep -qF "The game needs OpenGL 3.3 or later, and the graphics driver gives OpenGL 2.1 " "$GAME_LOG" ||
    e2e_fail "the report does not name the versions: $(cat "$GAME_LOG")"
e2e_step "it names OpenGL 3.3 as needed and 2.1 as given"
