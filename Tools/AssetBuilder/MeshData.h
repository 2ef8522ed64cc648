// A mesh as the builder holds it before writing: vertex records and a triangle list.
#pragma once

#include "ByteWriter.h"

#include <cstdint>
#include <string>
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

// A colour component from 0.0 to 1.0 as the byte that the GPU normalises back: for values
// that are already what the screen shows (sRGB), as painted colours and the game's own
// sources give them.
uint8_t ColourComponentToByte(float component);

// A linear colour component (light intensity, as glTF and the modellers' material colours
// store it) as the sRGB byte that shows it: the frame buffer takes the bytes as they stand.
uint8_t LinearColourComponentToByte(float component);

// The box that the vertices span, so that a model of the wrong size shows at once.
struct MeshExtent {
    float low[3] = {0.0f, 0.0f, 0.0f};
    float high[3] = {0.0f, 0.0f, 0.0f};
};

MeshExtent FindExtent(const MeshData& mesh);
// "extent 2 wide, 1.5 high, 2 deep (x -1 to 1, y 0 to 1.5, z -1 to 1)"
std::string DescribeExtent(const MeshExtent& extent);
