// An image read at a texture coordinate as the modellers read it: the coordinate moved by the
// texture transform, wrapped by the sampler's mode on each axis, and filtered bilinearly
// between the four nearest texel centres (Blender's "Linear" interpolation, its default, and
// glTF's LINEAR filter): texel i of a row of n spans u from i/n to (i+1)/n, and its value holds
// at its centre.
//
// Coordinates are glTF's: u = 0 is the image's left edge and v = 0 its top row. OBJ, FBX and
// COLLADA count v up from the bottom row, as Blender does; their readers set vFromBottom and
// the coordinate is turned into glTF's (v becomes 1 - v) before the transform applies.
#pragma once

#include "Texture/ImageDecoder.h"

enum class TextureWrap {
    Repeat,          // glTF 10497 (REPEAT); Blender's Repeat
    MirroredRepeat,  // glTF 33648 (MIRRORED_REPEAT); Blender's Mirror
    ClampToEdge,     // glTF 33071 (CLAMP_TO_EDGE); Blender's Extend
};

// A glTF sampler's wrapS or wrapT; false for a code glTF does not define.
bool TextureWrapOfGltfCode(int code, TextureWrap& wrap);

// KHR_texture_transform: the coordinate, as a column (u, v, 1), is multiplied by
// T * R * S, with T = [1 0 offset.u; 0 1 offset.v; 0 0 1], R = [cos r  sin r  0; -sin r  cos r  0;
// 0 0 1] and S = [scale.u 0 0; 0 scale.v 0; 0 0 1]: scaled, then turned by `rotation` radians
// (counter-clockwise as the image is seen, v pointing down), then offset.
struct TextureTransform {
    float offset[2] = {0.0f, 0.0f};
    float rotation = 0.0f;
    float scale[2] = {1.0f, 1.0f};
};

struct TextureSampling {
    TextureWrap wrapU = TextureWrap::Repeat;  // glTF's default, and Blender's
    TextureWrap wrapV = TextureWrap::Repeat;
    TextureTransform transform;
    bool vFromBottom = false;  // true for OBJ, FBX and COLLADA coordinates
};

struct TexturePoint {
    double u = 0.0;
    double v = 0.0;
};

// The coordinate in the image's own terms (glTF's orientation, the transform applied), before
// wrapping: 0 to 1 across the image once. A coordinate that is not a number reads as 0.
TexturePoint PlaceOnImage(const TextureSampling& sampling, float u, float v);

// The four channels from 0 to 1 as the image stores them (sRGB colour, linear alpha).
struct TexelValue {
    float red = 0.0f;
    float green = 0.0f;
    float blue = 0.0f;
    float alpha = 0.0f;
};

// The image must hold at least one texel.
TexelValue SampleImage(const RgbaImage& image, const TextureSampling& sampling, float u, float v);
