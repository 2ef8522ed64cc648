#!/usr/bin/env bash
# The peer must draw the game's scene for the comparison to be fair: its first presented
# frame must be the game's, pixel for pixel, on a frame buffer of the same format.
#
#   SameFirstFrame.sh FRAME_BENCH PEER    (from the directory that holds data/, with DISPLAY set)
set -euo pipefail
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

"$1" --first-frame "$scratch/game.ppm" >"$scratch/game.txt"
"$2" --first-frame "$scratch/peer.ppm" >"$scratch/peer.txt"

game_format=$(sed -n 's/^renderer //p' "$scratch/game.txt")
peer_format=$(sed -n 's/^renderer //p' "$scratch/peer.txt")
if [ "$game_format" != "$peer_format" ]; then
    echo "the frame buffers differ: game \"$game_format\", peer \"$peer_format\"" >&2
    exit 1
fi
# Two empty frames would be equal too: the scene shows at least its six objects' colours on black.
colours=$(convert "$scratch/game.ppm" -format %k info:)
if [ "$colours" -lt 7 ]; then
    echo "the game's first frame holds only $colours colours: the scene is not drawn" >&2
    exit 1
fi
different=$(compare -metric AE "$scratch/game.ppm" "$scratch/peer.ppm" null: 2>&1) || true
echo "pixels that differ: $different of 480000 (the game's frame has $colours colours)"
[ "$different" = 0 ]
