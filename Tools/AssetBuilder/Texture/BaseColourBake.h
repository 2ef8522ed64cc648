// A material's base-colour image baked into the colours of the mesh's face corners, for a
// game that draws vertex colours only: each corner takes the image's colour at its texture
// coordinate, times the material's factor, and the face blends between its corners.
#pragma once

#include "Texture/TextureSampler.h"

#include <cstdint>
#include <vector>

struct TextureCoordinate {
    float u = 0.0f;
    float v = 0.0f;
};

struct CornerColour {
    uint8_t red = 255;
    uint8_t green = 255;
    uint8_t blue = 255;
    uint8_t alpha = 255;
};

// Each corner's colour bytes. The image's colour values are sRGB: the sample (filtered in the
// values as stored, as Blender's Cycles renderer and its bake do, and as the game blends the
// corner colours across each face) is turned linear, multiplied by the factor's red, green and
// blue (linear, as glTF's baseColorFactor and the modellers' diffuse colours are), and turned
// back into the sRGB bytes that show it. Alpha is linear throughout: the image's alpha times
// the factor's.
std::vector<CornerColour> BakeBaseColour(const RgbaImage& image, const TextureSampling& sampling,
                                         const float (&factor)[4], const std::vector<TextureCoordinate>& corners);

// Above this many of the image's texels for each distinct coordinate that samples it, some
// texels reach no corner at all (a bilinear sample reads two by two texels), so parts of the
// image are lost, not only smoothed over.
constexpr double MostTexelsPerSample = 4.0;

// The texels that the triangles cover, counted as often as they are covered (the area of each
// triangle on the image after the transform, repeats and mirror images included), for each
// distinct coordinate among the corners. A measure, not an exact count: UV islands that lie
// over one another count once for each.
double TexelsPerSample(const RgbaImage& image, const TextureSampling& sampling,
                       const std::vector<TextureCoordinate>& triangleCorners);

// True when the image is much finer than the mesh, three corners a triangle: the build then
// warns once that the mesh shows the image only at its corners.
bool ImageIsFinerThanMesh(const RgbaImage& image, const TextureSampling& sampling,
                          const std::vector<TextureCoordinate>& triangleCorners);
