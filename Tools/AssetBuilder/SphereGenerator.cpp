/*
 * Reads the description of a sphere, one keyword to a line, and builds the coloured triangle mesh
 * for it. Parsing resets the parameters, fills them line by line and stops at the first problem,
 * so they are of use only when it returns true. Generating takes them as they are, without
 * checking them again. It lays down the vertices from the top pole, circle by circle, to the
 * bottom pole, and then joins them by index arithmetic that relies on just that order.
 */
#include "SphereGenerator.h"

#include "TextLines.h"

#include <cmath>

namespace {

constexpr double Pi = 3.14159265358979323846;

bool ParseCount(const TextLine& line, const std::string& path, unsigned minimum, unsigned& count,
                std::string& error) {
    // The number of words is tested first, so words[1] exists when it is read. `count` may already
    // hold the refused number when this returns false.
    if (line.words.size() != 2 || !ParseUnsigned(line.words[1], count) || count < minimum ||
        count > MaxSphereSegmentsOrRings) {
        error = DescribeLineProblem(path, line.number,
                                    "'" + line.words[0] + "' takes one whole number from " + std::to_string(minimum) +
                                        " to " + std::to_string(MaxSphereSegmentsOrRings));
        return false;
    }
    return true;
}

bool ParseRadius(const TextLine& line, const std::string& path, float& radius, std::string& error) {
    // Put as !(radius > 0) so that a NaN, which compares false with everything, is refused along
    // with 0.
    if (line.words.size() != 2 || !ParseFloat(line.words[1], radius) || !(radius > 0.0f)) {
        error = DescribeLineProblem(path, line.number, "'radius' takes one number above 0");
        return false;
    }
    return true;
}

// The angle and its cosine are doubles and only the result is rounded, so a quarter turn gives
// about 6e-17 and not exactly 0.
float RoundedCosine(double angle) {
    return static_cast<float>(std::cos(angle));
}

float RoundedSine(double angle) {
    return static_cast<float>(std::sin(angle));
}

// Keeps "-0" out of the data, where it would only puzzle a reader of the inspector.
float WithoutNegativeZero(float value) {
    // -0 compares equal to 0, so both come out as plain 0. It arises at segment 0, where a sine of
    // 0 is multiplied by -circleRadius.
    return value == 0.0f ? 0.0f : value;
}

}  // namespace

bool ParseSphereSource(const std::string& text, const std::string& path, SphereParameters& sphere,
                       std::string& error) {
    // The values index both keywordNames and `seen`, so the names must keep this order.
    enum Keyword { Radius, Segments, Rings, Colour, KeywordCount };
    static const char* const keywordNames[KeywordCount] = {"radius", "segments", "rings", "colour"};
    bool seen[KeywordCount] = {};
    sphere = SphereParameters();
    if (!CheckTextEncoding(text, path, error)) {
        return false;
    }
    for (const TextLine& line : SplitIntoLines(text)) {
        int keyword = 0;
        // words[0] is read without a check, so this relies on SplitIntoLines giving no line
        // without words.
        while (keyword < KeywordCount && line.words[0] != keywordNames[keyword]) {
            ++keyword;
        }
        if (keyword == KeywordCount) {
            error = DescribeLineProblem(path, line.number,
                                        "unknown keyword '" + line.words[0] +
                                            "' (a sphere has radius, segments, rings and colour)");
            return false;
        }
        if (seen[keyword]) {
            error = DescribeLineProblem(path, line.number, "'" + line.words[0] + "' is given a second time");
            return false;
        }
        seen[keyword] = true;
        // Colour is what remains when the other three do not match, so a new keyword needs a
        // branch of its own here.
        const bool parsed = keyword == Radius     ? ParseRadius(line, path, sphere.radius, error)
                            : keyword == Segments ? ParseCount(line, path, MinSphereSegments, sphere.segments, error)
                            : keyword == Rings    ? ParseCount(line, path, MinSphereRings, sphere.rings, error)
                                                  : ParseColourLine(line, path, sphere.colour, error);
        if (!parsed) {
            return false;
        }
    }
    for (int keyword = 0; keyword < KeywordCount; ++keyword) {
        if (!seen[keyword]) {
            error = path + ": the '" + keywordNames[keyword] + "' line is missing";
            return false;
        }
    }
    return true;
}

// Needs at least 2 rings: rings - 1 is the number of circles between the poles, and being unsigned
// it would wrap for 0.
MeshData GenerateSphere(const SphereParameters& sphere) {
    MeshVertex prototype;
    prototype.red = ColourComponentToByte(sphere.colour[0]);
    prototype.green = ColourComponentToByte(sphere.colour[1]);
    prototype.blue = ColourComponentToByte(sphere.colour[2]);
    prototype.alpha = ColourComponentToByte(sphere.colour[3]);

    const unsigned segments = sphere.segments;
    const unsigned rings = sphere.rings;
    MeshData mesh;
    // With 8 segments and 4 rings there are 2 + 8 * 3 = 26 vertices and 8 + 2 * 8 * 2 + 8 = 48
    // triangles, which take 6 * 8 * 3 = 144 indices.
    mesh.vertices.reserve(2 + static_cast<size_t>(segments) * (rings - 1));
    mesh.indices.reserve(6 * static_cast<size_t>(segments) * (rings - 1));

    MeshVertex vertex = prototype;
    vertex.y = sphere.radius;
    mesh.vertices.push_back(vertex);
    for (unsigned ring = 1; ring < rings; ++ring) {
        // Measured from the top pole: 4 rings give circles at 45, 90 and 135 degrees. 0 and 180
        // degrees are the poles, with one vertex each.
        const double polarAngle = Pi * ring / rings;
        const float circleRadius = sphere.radius * RoundedSine(polarAngle);
        vertex.y = sphere.radius * RoundedCosine(polarAngle);
        for (unsigned segment = 0; segment < segments; ++segment) {
            const double azimuth = 2.0 * Pi * segment / segments;
            // z = -sin keeps the segments turning counter-clockwise seen from above.
            vertex.x = circleRadius * RoundedCosine(azimuth);
            vertex.z = WithoutNegativeZero(-circleRadius * RoundedSine(azimuth));
            mesh.vertices.push_back(vertex);
        }
    }
    // Started afresh, because `vertex` still has the x and z of the last point on the last circle.
    vertex = prototype;
    vertex.y = -sphere.radius;
    mesh.vertices.push_back(vertex);

    const uint32_t topPole = 0;
    const uint32_t bottomPole = static_cast<uint32_t>(mesh.vertices.size() - 1);
    // The 1 steps over the top pole, and the remainder closes the circle: with 8 segments,
    // onRing(2, 8) is 1 + 8 + 0 = 9, the same as onRing(2, 0), so the seam needs no second set of
    // vertices.
    auto onRing = [segments](unsigned ring, unsigned segment) {
        return static_cast<uint32_t>(1 + (ring - 1) * segments + segment % segments);
    };
    auto addTriangle = [&mesh](uint32_t a, uint32_t b, uint32_t c) {
        mesh.indices.insert(mesh.indices.end(), {a, b, c});
    };
    // The corners run counter-clockwise seen from outside, here and in the loops below; swapping
    // two would turn a triangle inside out.
    for (unsigned segment = 0; segment < segments; ++segment) {
        addTriangle(topPole, onRing(1, segment), onRing(1, segment + 1));
    }
    // Stops at the last pair of neighbouring circles; with 2 rings there is a single circle and no
    // band to fill.
    for (unsigned ring = 1; ring + 1 < rings; ++ring) {
        for (unsigned segment = 0; segment < segments; ++segment) {
            const uint32_t upper = onRing(ring, segment);
            const uint32_t upperNext = onRing(ring, segment + 1);
            const uint32_t lower = onRing(ring + 1, segment);
            const uint32_t lowerNext = onRing(ring + 1, segment + 1);
            // The four corners are split along the line from upper to lowerNext, which both
            // triangles share.
            addTriangle(upper, lower, lowerNext);
            addTriangle(upper, lowerNext, upperNext);
        }
    }
    for (unsigned segment = 0; segment < segments; ++segment) {
        // The segments are swapped compared with the top cap, because seen from below the circle
        // turns the other way.
        addTriangle(bottomPole, onRing(rings - 1, segment + 1), onRing(rings - 1, segment));
    }
    return mesh;
}
