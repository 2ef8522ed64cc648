#include "MeshData.h"

#include <cmath>

ByteBlock EncodeMesh(const MeshData& mesh) {
    ByteWriter writer;
    writer.WriteUnsigned32(static_cast<uint32_t>(mesh.vertices.size()));
    writer.WriteUnsigned32(static_cast<uint32_t>(mesh.indices.size()));
    for (const MeshVertex& vertex : mesh.vertices) {
        writer.WriteFloat32(vertex.x);
        writer.WriteFloat32(vertex.y);
        writer.WriteFloat32(vertex.z);
        writer.WriteUnsigned8(vertex.red);
        writer.WriteUnsigned8(vertex.green);
        writer.WriteUnsigned8(vertex.blue);
        writer.WriteUnsigned8(vertex.alpha);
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
