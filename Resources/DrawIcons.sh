#!/usr/bin/env bash
# Draws the game's icon, the gold pyramid on a dark rounded square, at every size that Windows
# asks for, and writes the two icon resources from it:
#   GameLarge.ico (107, the class's icon and the file's in Explorer): 16, 24, 32, 48 and 256
#   GameSmall.ico (108, the title bar and the taskbar): 16 and 24 (the 24 for 150% scaling)
# Each size is drawn at 16 times its size without antialiasing and scaled down, so an edge
# pixel takes its share of each side; ImageMagick stores the 256 image PNG-compressed, as
# Windows expects of that size.
#   bash Resources/DrawIcons.sh [output folder]    (by default beside this script)
set -eu
OUT=${1:-$(dirname "$0")}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

# The drawing on a square of 48 units: the square's corner radius, the pyramid's apex, the
# left and right corners of its base and the front corner between them, where the lit left
# face meets the shaded right one.
BACKGROUND='#1C2438' LIT_FACE='#F2B134' SHADED_FACE='#A8661A'
CORNER_RADIUS=7
APEX='24.3 6.6' LEFT='5.9 39.1' FRONT='28.0 42.1' RIGHT='43.4 39.1'
SUPERSAMPLING=16

# "x y" in units to "x,y" in pixels of a drawing of the given pixel size.
at() {
    awk -v size="$1" -v x="${2% *}" -v y="${2#* }" 'BEGIN { k = size / 48; printf "%.3f,%.3f", x * k - 0.5, y * k - 0.5 }'
}

draw() {
    local size=$1 big=$(($1 * SUPERSAMPLING))
    local radius
    radius=$(awk -v size="$big" -v r="$CORNER_RADIUS" 'BEGIN { printf "%.3f", r * size / 48 }')
    convert -size "${big}x${big}" xc:none +antialias \
        -fill "$BACKGROUND" -draw "roundrectangle 0,0 $((big - 1)),$((big - 1)) $radius,$radius" \
        -fill "$LIT_FACE" -draw "polygon $(at "$big" "$APEX") $(at "$big" "$LEFT") $(at "$big" "$FRONT")" \
        -fill "$SHADED_FACE" -draw "polygon $(at "$big" "$APEX") $(at "$big" "$FRONT") $(at "$big" "$RIGHT")" \
        -scale "${size}x${size}" "PNG32:$WORK/$size.png"
}

for size in 16 24 32 48 256; do
    draw "$size"
done
convert "$WORK/16.png" "$WORK/24.png" "$WORK/32.png" "$WORK/48.png" "$WORK/256.png" "$OUT/GameLarge.ico"
convert "$WORK/16.png" "$WORK/24.png" "$OUT/GameSmall.ico"
