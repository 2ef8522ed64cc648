// KHR_draco_mesh_compression: a primitive whose positions, colours and triangles are one
// Draco stream in a buffer view, decoded with Debian's Draco library. Draco dequantises the
// positions itself; colours stored as 8- or 16-bit integers are normalised as glTF's are.
#pragma once

#include "GltfAccessors.h"

#include <string>
#include <vector>

// What a primitive gives the builder, whatever holds it.
struct GltfGeometry {
    std::vector<float> positions;  // x, y, z of each vertex
    std::vector<float> colours;    // red, green, blue, alpha of each vertex (linear, 0 to 1); empty: none
    std::vector<uint32_t> indices;
    bool indexed = false;            // false: the vertices in order are the corners
    std::vector<float> coordinates;  // u, v of each vertex, of the material's image; empty: none
    unsigned coordinateSet = 0;      // its TEXCOORD_n
};

// `element` names the primitive in problems ("mesh 'Tower', primitive 1").
bool DecodeDracoPrimitive(GltfData& data, const std::string& element, const Json& extension, GltfGeometry& geometry,
                          std::string& error);
