#include "Graphics/DataFormats.h"

#include <cstdio>
#include <cstring>

namespace {

// The offset just past the NUL that ends the text starting at `offset`, or 0 when the
// image ends first (a text's end is never at offset 0).
size_t FindEndOfText(const uint8_t* image, size_t size, size_t offset) {
    if (offset >= size) {
        return 0;
    }
    const void* nul = std::memchr(image + offset, 0, size - offset);
    return nul ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - image) + 1 : 0;
}

std::string ByteCount(uint64_t count) {
    return std::to_string(count) + (count == 1 ? " byte" : " bytes");
}

std::string FormatCoordinate(float coordinate) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(coordinate));
    return text;
}

bool IsPositionValid(const uint8_t* position) {
    // Bitwise, not short-circuit: no branch per coordinate in the scan below.
    return IsMeshCoordinateValid(ReadLittleEndianFloat32(position)) &
           IsMeshCoordinateValid(ReadLittleEndianFloat32(position + Float32Size)) &
           IsMeshCoordinateValid(ReadLittleEndianFloat32(position + 2 * Float32Size));
}

// Like the index scan below: one pass without an early exit, then the first fault named.
std::string FindPositionProblem(const uint8_t* image, uint32_t vertexCount) {
    const uint8_t* positions = image + MeshHeaderSize + MeshVertexPositionOffset;
    bool allValid = true;
    for (uint32_t i = 0; i < vertexCount; ++i) {
        allValid &= IsPositionValid(positions + MeshVertexRecordSize * i);
    }
    for (uint32_t i = 0; !allValid && i < vertexCount; ++i) {
        const uint8_t* position = positions + MeshVertexRecordSize * i;
        if (!IsPositionValid(position)) {
            return "its vertex number " + std::to_string(i) + " (counting from 0) is at (" +
                   FormatCoordinate(ReadLittleEndianFloat32(position)) + ", " +
                   FormatCoordinate(ReadLittleEndianFloat32(position + Float32Size)) + ", " +
                   FormatCoordinate(ReadLittleEndianFloat32(position + 2 * Float32Size)) +
                   "), but every coordinate must be from -" + FormatCoordinate(MeshMaxCoordinate) + " to " +
                   FormatCoordinate(MeshMaxCoordinate);
        }
    }
    return std::string();
}

}  // namespace

std::string FindMeshImageProblem(const uint8_t* image, size_t size) {
    if (size < MeshHeaderSize) {
        return "it holds " + ByteCount(size) + ", but a mesh file needs at least " + std::to_string(MeshHeaderSize) +
               " for its vertex and index counts";
    }
    const uint32_t vertexCount = ReadLittleEndian32(image + MeshVertexCountOffset);
    const uint32_t indexCount = ReadLittleEndian32(image + MeshIndexCountOffset);
    const uint64_t needed = MeshImageSize(vertexCount, indexCount);
    if (size < needed) {
        return "it holds " + ByteCount(size) + ", but a mesh file with vertex count " + std::to_string(vertexCount) +
               " and index count " + std::to_string(indexCount) + " needs " + std::to_string(needed);
    }
    const std::string positionProblem = FindPositionProblem(image, vertexCount);
    if (!positionProblem.empty()) {
        return positionProblem;
    }
    const uint8_t* indices = image + MeshIndicesOffset(vertexCount);
    // A loop without an early exit, which the compiler vectorises: every mesh load pays for
    // this scan, so it must cost far less than the upload it guards.
    uint32_t anyOutOfRange = 0;
    for (uint32_t i = 0; i < indexCount; ++i) {
        anyOutOfRange |= static_cast<uint32_t>(ReadLittleEndian32(indices + MeshIndexSize * i) >= vertexCount);
    }
    for (uint32_t i = 0; anyOutOfRange != 0 && i < indexCount; ++i) {
        const uint32_t index = ReadLittleEndian32(indices + MeshIndexSize * i);
        if (index >= vertexCount) {
            return "its index number " + std::to_string(i) + " (counting from 0) is " + std::to_string(index) +
                   ", which is not below its vertex count of " + std::to_string(vertexCount);
        }
    }
    return std::string();
}

std::string FindEffectImageProblem(const uint8_t* image, size_t size) {
    const size_t vertexShaderPathEnd = FindEndOfText(image, size, 0);
    if (vertexShaderPathEnd == 0) {
        return "it ends before the NUL that closes the vertex shader path of an effect file";
    }
    const size_t fragmentShaderPathEnd = FindEndOfText(image, size, vertexShaderPathEnd);
    if (fragmentShaderPathEnd == 0) {
        return "it ends before the NUL that closes the fragment shader path of an effect file";
    }
    if (fragmentShaderPathEnd >= size) {
        return "it ends before the render-state byte that follows the shader paths of an effect file";
    }
    return std::string();
}

std::string FindMaterialImageProblem(const uint8_t* image, size_t size) {
    const size_t effectPathEnd = FindEndOfText(image, size, 0);
    if (effectPathEnd == 0) {
        return "it ends before the NUL that closes the effect file path of a material file";
    }
    if (effectPathEnd >= size) {
        return "it ends before the uniform count that follows the effect file path of a material file";
    }
    const unsigned uniformCount = image[effectPathEnd];
    const size_t recordsEnd = effectPathEnd + 1 + MaterialUniformRecordSize * uniformCount;
    if (size < recordsEnd) {
        return "it holds " + ByteCount(size) + ", but a material file with uniform count " +
               std::to_string(uniformCount) + " needs " + std::to_string(recordsEnd) + " before the names";
    }
    size_t nameStart = recordsEnd;
    for (unsigned i = 0; i < uniformCount; ++i) {
        nameStart = FindEndOfText(image, size, nameStart);
        if (nameStart == 0) {
            return "it ends before the NUL that closes the name of uniform " + std::to_string(i + 1) + " of " +
                   std::to_string(uniformCount) + " of a material file";
        }
    }
    return std::string();
}

std::string DescribeMalformedFile(const char* path, const std::string& problem) {
    return std::string("The file \"") + path + "\" is malformed: " + problem;
}
