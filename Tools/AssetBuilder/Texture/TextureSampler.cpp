/*
 * Turns a texture coordinate into a filtered colour. SampleImage has PlaceOnImage flip and
 * transform the coordinate, finds on each axis the two texels around it and the weight of the
 * second, and blends the four texels where they cross. Wrapping applies to whole texel indices
 * rather than to the coordinate, so that filtering across an edge of the image follows the wrap
 * mode.
 */
#include "Texture/TextureSampler.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// clang-format off
const struct {
    int code;
    TextureWrap wrap;
} GltfWrapCodes[] = {
    {10497, TextureWrap::Repeat},
    {33648, TextureWrap::MirroredRepeat},
    {33071, TextureWrap::ClampToEdge},
};
// clang-format on

double FiniteOrZero(float value) {
    // Infinity becomes 0 as well as NaN. Sums and products of the finite floats stay finite in
    // double, so the later conversion to a texel index never meets a NaN.
    return std::isfinite(value) ? value : 0.0;
}

// Texel `index` (any whole number, held in a double so that no coordinate overflows it) as one
// of the `count` texels of its axis.
uint32_t WrapTexelIndex(double index, uint32_t count, TextureWrap wrap) {
    // `count` must be at least 1: 0 would put clamp's upper bound below its lower one.
    const double last = count - 1.0;
    switch (wrap) {
    case TextureWrap::Repeat: {
        const double wrapped = std::fmod(index, static_cast<double>(count));
        // fmod keeps the sign of `index`: with 4 texels, -1 stays -1 and becomes 3.
        return static_cast<uint32_t>(wrapped < 0.0 ? wrapped + count : wrapped);
    }
    case TextureWrap::MirroredRepeat: {
        // The image and its mirror image in turn: 0 .. n-1, then n-1 .. 0.
        double wrapped = std::fmod(index, 2.0 * count);
        wrapped = wrapped < 0.0 ? wrapped + 2.0 * count : wrapped;
        // With 4 texels the period is 8: index 4 gives 3, 5 gives 2, and -1 becomes 7 and gives 0.
        return static_cast<uint32_t>(wrapped < count ? wrapped : 2.0 * count - 1.0 - wrapped);
    }
    case TextureWrap::ClampToEdge:
        break;
    }
    return static_cast<uint32_t>(std::clamp(index, 0.0, last));
}

// The two texels around `position` (0 to 1 across the axis once) and how far it lies from the
// first towards the second.
struct TexelPair {
    uint32_t first;
    uint32_t second;
    float weight;
};

TexelPair FindTexelPair(double position, uint32_t count, TextureWrap wrap) {
    // Taking off the half puts texel centres on whole numbers. With 4 texels, position 0.5 gives
    // 1.5: texels 1 and 2, weight 0.5. Position 0 gives -0.5: indices -1 and 0, where Repeat turns
    // -1 into 3 and the other modes into 0.
    const double texel = position * count - 0.5;  // in texels, from the first texel's centre
    const double below = std::floor(texel);
    return {WrapTexelIndex(below, count, wrap), WrapTexelIndex(below + 1.0, count, wrap),
            static_cast<float>(texel - below)};
}

const uint8_t* TexelAt(const RgbaImage& image, uint32_t column, uint32_t row) {
    return image.texels.data() + (size_t{row} * image.width + column) * 4;
}

}  // namespace

bool TextureWrapOfGltfCode(int code, TextureWrap& wrap) {
    for (const auto& entry : GltfWrapCodes) {
        if (entry.code == code) {
            wrap = entry.wrap;
            return true;
        }
    }
    // `wrap` is left untouched here, so a default set by the caller holds.
    return false;
}

TexturePoint PlaceOnImage(const TextureSampling& sampling, float u, float v) {
    const double inU = FiniteOrZero(u);
    // The check comes before the flip, so a v that is not finite lands on 1, the bottom edge, when
    // v counts from the bottom.
    const double inV = sampling.vFromBottom ? 1.0 - FiniteOrZero(v) : FiniteOrZero(v);
    const TextureTransform& transform = sampling.transform;
    const double scaledU = inU * FiniteOrZero(transform.scale[0]);
    const double scaledV = inV * FiniteOrZero(transform.scale[1]);
    const double rotation = FiniteOrZero(transform.rotation);
    const double cosine = std::cos(rotation);
    const double sine = std::sin(rotation);
    TexturePoint point;
    point.u = cosine * scaledU + sine * scaledV + FiniteOrZero(transform.offset[0]);
    point.v = -sine * scaledU + cosine * scaledV + FiniteOrZero(transform.offset[1]);
    return point;
}

TexelValue SampleImage(const RgbaImage& image, const TextureSampling& sampling, float u, float v) {
    const TexturePoint point = PlaceOnImage(sampling, u, v);
    const TexelPair columns = FindTexelPair(point.u, image.width, sampling.wrapU);
    const TexelPair rows = FindTexelPair(point.v, image.height, sampling.wrapV);
    const uint8_t* corners[4] = {TexelAt(image, columns.first, rows.first), TexelAt(image, columns.second, rows.first),
                                 TexelAt(image, columns.first, rows.second),
                                 TexelAt(image, columns.second, rows.second)};
    // In the order of `corners`, adding up to 1: column weight 0.25 and row weight 0.5 give 0.375,
    // 0.125, 0.375, 0.125.
    const float weights[4] = {(1.0f - columns.weight) * (1.0f - rows.weight), columns.weight * (1.0f - rows.weight),
                              (1.0f - columns.weight) * rows.weight, columns.weight * rows.weight};
    float channels[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    for (int corner = 0; corner < 4; ++corner) {
        for (int channel = 0; channel < 4; ++channel) {
            channels[channel] += weights[corner] * corners[corner][channel];
        }
    }
    // The stored values are blended as they are, neither made linear nor multiplied by alpha, so
    // the colour of a transparent texel counts in full.
    return {channels[0] / 255.0f, channels[1] / 255.0f, channels[2] / 255.0f, channels[3] / 255.0f};
}
