// The images that a model's materials take their base colour from, decoded: PNG and JPEG,
// told apart by their first bytes (never by a file's suffix, which a data: URI or a glTF
// buffer view does not have). Every other kind is refused by name with the way out.
//
// An image from elsewhere is held like a model from elsewhere: its width and height are read
// from its header and checked against the budget below and against the bytes the file holds
// before anything is decoded, so a 100-byte file cannot claim gigabytes; a truncated or
// damaged image fails naming the image. The libraries report through the error text and never
// print, nor end the process.
//
// Colour values are taken as stored, whatever the file says of its colour space (gAMA, sRGB,
// iCCP, Exif): glTF defines a base-colour image as sRGB and tells readers to ignore what the
// file says, and modellers treat a colour texture the same way. Exif orientation is ignored
// too: texture coordinates address the rows as stored, as the modellers read them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The largest image decoded: 16,384 texels on a side (the largest texture that GPUs take and
// exporters write) and 67,108,864 texels in all (8192 x 8192, the largest texture sets that
// artists download), so that one image costs at most 256 MiB as RGBA bytes. The mesh shows the
// image only at its corners, so a finer image adds nothing but time and memory.
constexpr uint32_t MaxImageSide = 16384;
constexpr uint64_t MaxImageTexels = 64ull << 20;

// 8-bit red, green, blue and alpha per texel, rows from the top of the image.
struct RgbaImage {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> texels;  // width * height * 4 bytes
};

// What the image's first bytes say it is: "PNG", "JPEG", "KTX2", "WebP", ...; empty when they
// match no kind the builder knows.
std::string NameImageKind(const uint8_t* bytes, size_t size);

// The image's bytes, as read from a file, a data: URI or a buffer view, decoded; `name` is how
// messages call the image ("checker.png", "image 2 of scene.glb"). False, with the problem in
// `error` ("the image 'checker.ktx2' is KTX2, which the builder does not read: ..."), for an
// image of another kind, over the budget, cut short or damaged; `image` is then left empty.
bool DecodeImage(const uint8_t* bytes, size_t size, const std::string& name, RgbaImage& image, std::string& error);

// Every texel's alpha made 1, for a material whose opacity comes from elsewhere than the
// image (glTF's OPAQUE; an MTL's "d", an FBX's Opacity).
void IgnoreImageAlpha(RgbaImage& image);
