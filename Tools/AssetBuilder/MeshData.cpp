#include "MeshData.h"

#include "Graphics/DataFormats.h"

#include <cmath>

ByteBlock EncodeMesh(const MeshData& mesh) {
    ByteWriter writer;
    uint8_t header[MeshHeaderSize];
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
    const float clamped = component < 0.0f ? 0.0f : (component > 1.0f ? 1.0f : component);
    return static_cast<uint8_t>(std::lround(clamped * 255.0f));
}
