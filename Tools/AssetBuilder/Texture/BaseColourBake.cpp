/*
 * Samples an image at the corners of a mesh and measures how much of the image such sampling can
 * miss. BakeBaseColour yields the colours; ImageIsFinerThanMesh compares the figure from
 * TexelsPerSample with a fixed limit. Both take the same sampling settings, so the measure fits
 * the bake only when they are given the same ones.
 */
#include "Texture/BaseColourBake.h"

#include "MeshData.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

float SrgbToLinear(float shown) {
    return shown <= 0.04045f ? shown / 12.92f : std::pow((shown + 0.055f) / 1.055f, 2.4f);
}

// The factor must be applied to linear values: a stored 0.5 is about 0.214 linear, and halved it
// shows as about 0.36, not 0.25. Alpha skips both conversions.
CornerColour BakeCorner(const TexelValue& sample, const float (&factor)[4]) {
    CornerColour colour;
    colour.red = LinearColourComponentToByte(SrgbToLinear(sample.red) * factor[0]);
    colour.green = LinearColourComponentToByte(SrgbToLinear(sample.green) * factor[1]);
    colour.blue = LinearColourComponentToByte(SrgbToLinear(sample.blue) * factor[2]);
    colour.alpha = ColourComponentToByte(sample.alpha * factor[3]);
    return colour;
}

double TriangleAreaOnImage(const TexturePoint& a, const TexturePoint& b, const TexturePoint& c) {
    // Half the cross product of two edges. Its sign depends on the winding, so without fabs
    // mirrored triangles would cancel others in the sum.
    return 0.5 * std::fabs((b.u - a.u) * (c.v - a.v) - (c.u - a.u) * (b.v - a.v));
}

// Takes a copy because it reorders the points. Sorting comes first since std::unique drops only
// neighbouring duplicates; equality is exact, without tolerance.
size_t CountDistinctPoints(std::vector<TexturePoint> points) {
    const auto byCoordinates = [](const TexturePoint& a, const TexturePoint& b) {
        return std::make_pair(a.u, a.v) < std::make_pair(b.u, b.v);
    };
    const auto same = [](const TexturePoint& a, const TexturePoint& b) { return a.u == b.u && a.v == b.v; };
    std::sort(points.begin(), points.end(), byCoordinates);
    return static_cast<size_t>(std::unique(points.begin(), points.end(), same) - points.begin());
}

}  // namespace

std::vector<CornerColour> BakeBaseColour(const RgbaImage& image, const TextureSampling& sampling,
                                         const float (&factor)[4], const std::vector<TextureCoordinate>& corners) {
    std::vector<CornerColour> colours;
    colours.reserve(corners.size());
    for (const TextureCoordinate& corner : corners) {
        // One colour per corner in the same order, so callers can pair them by index.
        colours.push_back(BakeCorner(SampleImage(image, sampling, corner.u, corner.v), factor));
    }
    return colours;
}

double TexelsPerSample(const RgbaImage& image, const TextureSampling& sampling,
                       const std::vector<TextureCoordinate>& triangleCorners) {
    std::vector<TexturePoint> points;
    points.reserve(triangleCorners.size());
    for (const TextureCoordinate& corner : triangleCorners) {
        points.push_back(PlaceOnImage(sampling, corner.u, corner.v));
    }
    double area = 0.0;
    // Written as first + 2 < size so that an empty list or an incomplete last triangle is not read
    // past its end.
    for (size_t first = 0; first + 2 < points.size(); first += 3) {
        area += TriangleAreaOnImage(points[first], points[first + 1], points[first + 2]);
    }
    const size_t samples = CountDistinctPoints(std::move(points));
    // A quad of two triangles over a whole 64 by 64 image has area 1 and four distinct corners:
    // 4096 / 4 = 1024. No corners give 0 instead of a division by zero.
    return samples == 0 ? 0.0 : area * image.width * image.height / static_cast<double>(samples);
}

bool ImageIsFinerThanMesh(const RgbaImage& image, const TextureSampling& sampling,
                          const std::vector<TextureCoordinate>& triangleCorners) {
    // Strictly above the limit: the same quad over a 4 by 4 image gives 16 / 4 = 4 and does not
    // count as finer.
    return TexelsPerSample(image, sampling, triangleCorners) > MostTexelsPerSample;
}
