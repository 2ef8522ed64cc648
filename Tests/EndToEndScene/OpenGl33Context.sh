# On an OpenGL 3.3 context without ARB_ES2_compatibility the shader compiler query is unknown
# (it came with OpenGL 4.1): the game must still build its programs from its #version 330
# shaders and draw the whole scene, with no report. Mesa is told to make such a context;
# Wine passes the environment on to it.
source "$(dirname "$0")/../EndToEnd/common.sh"
source "$(dirname "$0")/Scene.sh"
e2e_init "$@"

export MESA_GL_VERSION_OVERRIDE=3.3COMPAT
export MESA_EXTENSION_OVERRIDE=-GL_ARB_ES2_compatibility

start_scene OpenGl33Context
SHOT=$(picture_path scene)
shoot_scene "$SHOT"
for sphere in red blue; do
    read -r x y z <<<"$(awk -v s="$sphere" '$1 == s { print $2, $3, $4 }' <<<"$SCENE_SPHERES")"
    read -r px py <<<"$(project "$x" "$y" "$z")"
    pixel_is "$SHOT" "${px%.*}" "${py%.*}" "$sphere" || e2e_fail "no $sphere sphere at ($px, $py); see $SHOT"
done
pixel_is "$SHOT" 400 590 plane || e2e_fail "no plane at (400, 590); see $SHOT"
e2e_step "the spheres and the plane are drawn"
window_titled_exists "Error" && e2e_fail "a report is open on the OpenGL 3.3 context"
e2e_step "no report"

wmctrl -i -c "$GAME_WINDOW"
expect_exit_code 0
if ! e2e_uses_wine; then
    [ ! -s "$GAME_LOG" ] || e2e_fail "the program reported: $(cat "$GAME_LOG")"
fi
