# The Windows build compiles against our own declarations of OpenGL beyond 1.1 alone, as it
# must with the Windows SDK, which has no glext.h: no object of the build includes one.
#   bash OnlyOurGlDeclarations.sh <ninja> <build directory>
# Reads the headers of every object as ninja recorded them at the build.
set -euo pipefail
headers=$("$1" -C "$2" -t deps)
grep -q 'Platform/OpenGlDeclarations\.h' <<<"$headers" ||
    { echo "FAIL: no object includes Platform/OpenGlDeclarations.h; is the build done?" >&2; exit 1; }
if grep 'glext\.h' <<<"$headers" >&2; then
    echo "FAIL: the headers above are a glext.h" >&2
    exit 1
fi
echo "no glext.h among the headers of $(grep -c ': #deps' <<<"$headers") objects"
