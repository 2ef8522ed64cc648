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
. "$here/blender-steps.sh"
find_blender "the round trip through Blender"
run_blender_script "make or export the model" "$here/export-model.py" "$output" "$output"
"$builder" build "$output/Assets" "$output/data" || exit 1
BLENDER_ROUND_TRIP_DIRECTORY=$output "$checks"
