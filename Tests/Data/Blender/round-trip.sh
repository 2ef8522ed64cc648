#!/usr/bin/env bash
# The round trip through a real modeller: Debian's Blender, headless, makes the model of
# export-model.py and exports it in every format (one Blender process for all of them),
# the builder builds the files, and the checks look at the mesh files.
#   round-trip.sh BUILDER CHECKS OUTPUT_DIRECTORY
# Exits 77 (skipped) only when Blender is not installed: scripts/install-dependencies.sh
# assets installs it, with python3-numpy, which its glTF exporter needs.
set -u
builder=$1
checks=$2
output=$3
here=$(cd "$(dirname "$0")" && pwd)

if ! blender=$(command -v blender); then
    echo "blender is not installed (the Debian packages blender and python3-numpy, from"
    echo "scripts/install-dependencies.sh assets): the round trip through Blender is skipped"
    exit 77
fi

rm -rf "$output"
mkdir -p "$output"
if ! "$blender" -b --factory-startup --python-exit-code 1 --python "$here/export-model.py" -- "$output" \
        >"$output/blender.log" 2>&1; then
    cat "$output/blender.log"
    echo "Blender failed to make or export the model (its output is above)"
    exit 1
fi
"$builder" build "$output/Assets" "$output/data" || exit 1
BLENDER_ROUND_TRIP_DIRECTORY=$output "$checks"
