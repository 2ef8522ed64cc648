// A mesh as the builder holds it before writing: vertex records and a triangle list.
#pragma once

#include "ByteWriter.h"

#include <cstdint>
#include <vector>

struct MeshVertex {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    uint8_t red = 255;
    uint8_t green = 255;
    uint8_t blue = 255;
    uint8_t alpha = 255;
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;  // three per triangle, counter-clockwise seen from the front
};

// The mesh file, laid out as Graphics/DataFormats.h says.
ByteBlock EncodeMesh(const MeshData& mesh);

// A colour component from 0.0 to 1.0 as the byte that the GPU normalises back.
uint8_t ColourComponentToByte(float component);
