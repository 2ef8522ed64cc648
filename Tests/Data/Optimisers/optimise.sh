#!/usr/bin/env bash
# The glTF optimisers over a Blender export: Debian's Blender exports the round trip's model
# with a see-through body (export-translucent.py), gltfpack (Debian) and gltf-transform (npm,
# installed into build/node-tools by scripts/install-dependencies.sh assets) rewrite it as
# artists run them, the builder builds every file, and the checks compare each mesh with the
# plain export's.
#   optimise.sh BUILDER CHECKS GLTF_TRANSFORM OUTPUT_DIRECTORY
# Exits 77 (skipped) only when Blender, gltfpack or gltf-transform is not installed.
set -u
builder=$1
checks=$2
gltf_transform=$3
output=$4
here=$(cd "$(dirname "$0")" && pwd)

missing=()
command -v blender >/dev/null || missing+=("blender (Debian packages blender and python3-numpy)")
command -v gltfpack >/dev/null || missing+=("gltfpack (Debian package gltfpack)")
[ -x "$gltf_transform" ] || missing+=("gltf-transform (npm @gltf-transform/cli, at $gltf_transform)")
if [ ${#missing[@]} -gt 0 ]; then
    printf '%s is not installed\n' "${missing[@]}"
    echo "(scripts/install-dependencies.sh assets installs them): the optimiser test is skipped"
    exit 77
fi

rm -rf "$output"
meshes=$output/Assets/Meshes
mkdir -p "$meshes"
if ! blender -b --factory-startup --python-exit-code 1 --python "$here/export-translucent.py" -- "$meshes" \
        >"$output/blender.log" 2>&1; then
    cat "$output/blender.log"
    echo "Blender failed to make or export the model (its output is above)"
    exit 1
fi
plain=$meshes/plain.glb
# Each: the file it writes, then the command and its options.
run() {
    local name=$1
    shift
    if ! "$@" >"$output/$name.log" 2>&1; then
        cat "$output/$name.log"
        echo "$name failed (its output is above)"
        exit 1
    fi
}
run gltfpack gltfpack -i "$plain" -o "$meshes/gltfpack.glb"
run gltfpack-c gltfpack -c -i "$plain" -o "$meshes/gltfpack-c.glb"
run gltfpack-cc gltfpack -cc -i "$plain" -o "$meshes/gltfpack-cc.glb"
run quantize "$gltf_transform" quantize "$plain" "$meshes/quantize.glb"
run quantize-8 "$gltf_transform" quantize --quantize-position 8 "$plain" "$meshes/quantize-8.glb"
run meshopt "$gltf_transform" meshopt "$plain" "$meshes/meshopt.glb"
run draco "$gltf_transform" draco "$plain" "$meshes/draco.glb"
run optimize "$gltf_transform" optimize "$plain" "$meshes/optimize.glb"
"$builder" build "$output/Assets" "$output/data" || exit 1
OPTIMISED_GLTF_DIRECTORY=$output "$checks"
