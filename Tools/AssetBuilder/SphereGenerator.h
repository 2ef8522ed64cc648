// The sphere, generated from a few parameters rather than stored vertex by vertex.
//
// Source (Assets/Meshes/NAME.sphere, written to data/NAME.msh):
//     radius 1
//     segments 32      (around the y axis, at least 3)
//     rings 16         (from pole to pole, at least 2)
//     colour 1 1 1 1   (red, green, blue and optionally alpha, each 0 to 1)
#pragma once

#include "MeshData.h"

#include <string>

struct SphereParameters {
    float radius = 1.0f;
    unsigned segments = 32;
    unsigned rings = 16;
    float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
};

constexpr unsigned MinSphereSegments = 3;
constexpr unsigned MinSphereRings = 2;
constexpr unsigned MaxSphereSegmentsOrRings = 1024;

// Every keyword is required once. `path` only names the source in problems.
bool ParseSphereSource(const std::string& text, const std::string& path, SphereParameters& sphere,
                       std::string& error);

// Centred on the local origin, poles on the y axis: one vertex at each pole and `segments`
// on each of the rings - 1 circles between them, so V = 2 + segments * (rings - 1) and
// there are 2 * segments * (rings - 1) triangles, each counter-clockwise seen from outside.
MeshData GenerateSphere(const SphereParameters& sphere);
