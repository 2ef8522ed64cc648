#!/usr/bin/env bash
# Makes the image fixtures of BaseColourTextureTests with ImageMagick (Debian's imagemagick, in
# the headless group of scripts/install-dependencies.sh); the images are committed, so the
# tests need no ImageMagick. Run from this folder: bash make-textures.sh
set -eu

# 2 x 2: red, green / blue, white at alpha 128.
colour_source() {
    printf 'P7\nWIDTH 2\nHEIGHT 2\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n'
    printf '\377\000\000\377\000\377\000\377\000\000\377\377\377\377\377\200'
}
# 2 x 2 grey: 0, 85 / 170, 255, with alpha 255, 255 / 128, 0.
grey_source() {
    printf 'P7\nWIDTH 2\nHEIGHT 2\nDEPTH 2\nMAXVAL 255\nTUPLTYPE GRAYSCALE_ALPHA\nENDHDR\n'
    printf '\000\377\125\377\252\200\377\000'
}
# 2 x 1 at 16 bits: 0x10A0, 0x0000, 0xFFFF / 0x0101, 0x8080, 0x7F7F.
deep_source() {
    printf 'P7\nWIDTH 2\nHEIGHT 1\nDEPTH 3\nMAXVAL 65535\nTUPLTYPE RGB\nENDHDR\n'
    printf '\020\240\000\000\377\377\001\001\200\200\177\177'
}
# 9 x 9, so that all seven passes of an interlaced PNG hold texels: red 28 x, green 28 y, blue 100.
gradient_source() {
    printf 'P6\n9 9\n255\n'
    for y in 0 1 2 3 4 5 6 7 8; do
        for x in 0 1 2 3 4 5 6 7 8; do
            printf "\\$(printf '%03o' $((28 * x)))\\$(printf '%03o' $((28 * y)))\\144"
        done
    done
}
# 16 x 16 of four 8 x 8 blocks, one colour each, so that JPEG keeps them close: red, green /
# blue, white.
blocks_source() {
    convert -size 8x8 xc:'#FF0000' -size 8x8 xc:'#00FF00' +append \
        \( -size 8x8 xc:'#0000FF' -size 8x8 xc:'#FFFFFF' +append \) -append ppm:-
}

png() { convert -define png:exclude-chunks=date,time "$@"; }

colour_source | png pam:- PNG32:rgba.png
colour_source | png pam:- -alpha off PNG24:rgb.png
# A palette with a transparent entry (tRNS): the white texel's alpha made 0.
colour_source | png pam:- -channel A -threshold 60% +channel -define png:color-type=3 PNG8:palette.png
grey_source | png pam:- -define png:color-type=4 -define png:bit-depth=8 grey-alpha.png
grey_source | png pam:- -alpha off -define png:color-type=0 -define png:bit-depth=8 grey.png
deep_source | png pam:- -define png:bit-depth=16 PNG48:deep.png
gradient_source | png ppm:- -interlace PNG PNG24:interlaced.png
# The same texels stored as light intensities, as the gAMA chunk of 1.0 says; not applied.
gradient_source | png ppm:- -set gamma 1.0 -define png:exclude-chunks=date,time,sRGB,cHRM PNG24:gamma-one.png
# Black and white in one bit per texel: black, white / white, black.
printf 'P1\n2 2\n1 0\n0 1\n' | png pbm:- -define png:bit-depth=1 -define png:color-type=0 one-bit.png

blocks_source | convert ppm:- -quality 100 -sampling-factor 1x1 -strip baseline.jpg
blocks_source | convert ppm:- -quality 100 -sampling-factor 1x1 -interlace JPEG -strip progressive.jpg
blocks_source | convert ppm:- -colorspace Gray -quality 100 -strip grey.jpg
blocks_source | convert ppm:- -colorspace CMYK -quality 90 -strip cmyk.jpg
