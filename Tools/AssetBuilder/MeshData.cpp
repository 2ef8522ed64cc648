/*
 * Turns a mesh in memory into the bytes of its file, and works out its size, its colour bytes and
 * its extent. The size adds up the same header, vertex records and indices that the encoder
 * writes, so a change to one must be made to the other. The colour conversions end in one rounding
 * step, which the linear one reaches through the sRGB curve. The extent is found from the raw
 * positions and tidied only when it is put into words.
 */
#include "MeshData.h"

#include "Graphics/DataFormats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

uint64_t MeshFileSize(const MeshData& mesh) {
    return MeshHeaderSize + uint64_t{MeshVertexRecordSize} * mesh.vertices.size() +
           uint64_t{MeshIndexSize} * mesh.indices.size();
}

ByteBlock EncodeMesh(const MeshData& mesh) {
    ByteWriter writer;
    uint8_t header[MeshHeaderSize];
    // The header holds both counts in 32 bits, so the mesh must be within that range before it
    // comes here.
    WriteMeshHeader(static_cast<uint32_t>(mesh.vertices.size()), static_cast<uint32_t>(mesh.indices.size()), header);
    writer.WriteBytes(header, sizeof header);
    for (const MeshVertex& vertex : mesh.vertices) {
        uint8_t record[MeshVertexRecordSize];
        WriteMeshVertexRecord({{vertex.x, vertex.y, vertex.z}, {vertex.red, vertex.green, vertex.blue, vertex.alpha}},
                              record);
        writer.WriteBytes(record, sizeof record);
    }
    for (uint32_t index : mesh.indices) {
        writer.WriteUnsigned32(index);
    }
    return writer.GetBytes();
}

uint8_t ColourComponentToByte(float component) {
    // Clamping comes before the cast, as 1.2 would make 306, which a byte cannot hold. In range,
    // 0.5 gives 127.5, which rounds up to 128.
    const float clamped = component < 0.0f ? 0.0f : (component > 1.0f ? 1.0f : component);
    return static_cast<uint8_t>(std::lround(clamped * 255.0f));
}

uint8_t LinearColourComponentToByte(float component) {
    const float linear = component < 0.0f ? 0.0f : (component > 1.0f ? 1.0f : component);
    // The sRGB curve: a straight line near black, a power above it. A linear 0.5 becomes about
    // 0.735 and so the byte 188, where the plain conversion would give 128.
    const float shown = linear <= 0.0031308f ? 12.92f * linear : 1.055f * std::pow(linear, 1.0f / 2.4f) - 0.055f;
    return ColourComponentToByte(shown);
}

MeshExtent FindExtent(const MeshData& mesh) {
    MeshExtent extent;
    for (size_t i = 0; i < mesh.vertices.size(); ++i) {
        const float position[3] = {mesh.vertices[i].x, mesh.vertices[i].y, mesh.vertices[i].z};
        for (int axis = 0; axis < 3; ++axis) {
            // The first vertex sets both bounds; starting from the zeros would stretch the box to
            // the origin. A mesh without vertices keeps the zeros.
            extent.low[axis] = i == 0 ? position[axis] : std::min(extent.low[axis], position[axis]);
            extent.high[axis] = i == 0 ? position[axis] : std::max(extent.high[axis], position[axis]);
        }
    }
    return extent;
}

namespace {

// Leaves out the rounding dust of a transform, which would print as -4.371e-08.
float WithoutDust(float value) {
    return std::fabs(value) < 1e-5f ? 0.0f : value;
}

}  // namespace

std::string DescribeExtent(const MeshExtent& extent) {
    float low[3];
    float high[3];
    for (int axis = 0; axis < 3; ++axis) {
        low[axis] = WithoutDust(extent.low[axis]);
        high[axis] = WithoutDust(extent.high[axis]);
    }
    char text[256];
    std::snprintf(text, sizeof text, "extent %.4g wide, %.4g high, %.4g deep (x %.4g to %.4g, y %.4g to %.4g, z %.4g to %.4g)",
                  high[0] - low[0], high[1] - low[1], high[2] - low[2], low[0], high[0], low[1], high[1], low[2],
                  high[2]);
    return text;
}
