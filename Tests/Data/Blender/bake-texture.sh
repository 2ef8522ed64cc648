#!/usr/bin/env bash
# The builder's bake of a base-colour texture against Blender's: Debian's Blender, headless,
# bakes the textures of Tests/Data/Textures into face corners (bake-texture.py), and the checks
# bake the same corners with the builder's code; then it bakes a textured cube and exports it
# as glTF, OBJ, FBX and COLLADA (textured-cube.py), and the checks build each export and compare its
# corner colours with Blender's bake.
#   bake-texture.sh CHECKS OUTPUT_DIRECTORY
# Exits 77 (skipped) only when Blender is not installed: scripts/install-dependencies.sh
# assets installs it.
set -u
checks=$1
output=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/blender-steps.sh"
find_blender "the comparison with Blender's texture bake"
run_blender_script "bake the textures" "$here/bake-texture.py" "$output" "$here/../Textures" "$output/baked.txt"
run_blender_script "bake and export the textured cube" "$here/textured-cube.py" "$output/cube" \
    "$here/../Textures" "$output/cube"
BLENDER_TEXTURE_BAKE_FILE=$output/baked.txt BLENDER_TEXTURED_CUBE_DIRECTORY=$output/cube "$checks"
