// The game's three binary data formats in one place: every size and offset, the reader of
// their numbers, and the checks that the game's readers and the asset builder share so that
// both reject exactly the same files. The files carry no magic number, version or checksum.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

// Mesh file: the vertex count and the index count, then the vertex records, then the indices.
constexpr size_t MeshVertexCountOffset = 0;
constexpr size_t MeshIndexCountOffset = 4;
constexpr size_t MeshHeaderSize = 8;
// A vertex record goes to the vertex buffer byte for byte: x, y and z as floats, then one
// byte each of red, green, blue and alpha.
constexpr size_t MeshVertexRecordSize = 16;
constexpr size_t MeshVertexPositionOffset = 0;
constexpr size_t MeshVertexColourOffset = 12;
// No coordinate of a position lies beyond this bound, and none is NaN or infinite: the
// transforms must stay finite, and no scene of the game is nearly this large.
constexpr float MeshMaxCoordinate = 1.0e6f;
// False for NaN too.
constexpr bool IsMeshCoordinateValid(float coordinate) {
    return coordinate >= -MeshMaxCoordinate && coordinate <= MeshMaxCoordinate;
}
// Each index is an unsigned 32-bit number of a vertex record, counting from 0.
constexpr size_t MeshIndexSize = 4;

// Where the indices start, and where the part of a mesh image that is used ends; in 64 bits,
// which no pair of 32-bit counts can overflow.
constexpr uint64_t MeshIndicesOffset(uint32_t vertexCount) {
    return MeshHeaderSize + uint64_t{MeshVertexRecordSize} * vertexCount;
}
constexpr uint64_t MeshImageSize(uint32_t vertexCount, uint32_t indexCount) {
    return MeshIndicesOffset(vertexCount) + uint64_t{MeshIndexSize} * indexCount;
}

// Effect file: the vertex shader path and the fragment shader path, each closed by a NUL,
// then one byte of render-state flags. No field has a fixed offset.

// Material file: the effect file path closed by a NUL, one byte of uniform count, that many
// uniform records, then as many names, each closed by a NUL; nothing is aligned.
constexpr unsigned MaterialMaxUniformCount = 255;
// A uniform record: four floats of values, the location (a signed 32-bit number that the
// game replaces), a reserved byte, the value count (1 to 4) and two reserved bytes.
constexpr size_t MaterialUniformRecordSize = 24;
constexpr size_t MaterialUniformValuesOffset = 0;
constexpr size_t MaterialUniformLocationOffset = 16;
constexpr size_t MaterialUniformValueCountOffset = 21;
constexpr unsigned MaterialUniformMaxValueCount = 4;

// The numbers are little-endian whatever the machine; floats are IEEE 754 single precision.
constexpr size_t Float32Size = 4;
static_assert(sizeof(float) == Float32Size, "the formats store IEEE 754 single-precision floats");

inline uint32_t ReadLittleEndian32(const uint8_t* bytes) {
    return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
           (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

inline float ReadLittleEndianFloat32(const uint8_t* bytes) {
    const uint32_t bits = ReadLittleEndian32(bytes);
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Each check returns an empty text for a well-formed image, or says what is wrong with it.
// Nothing beyond `size` bytes is read.
std::string FindMeshImageProblem(const uint8_t* image, size_t size);
std::string FindEffectImageProblem(const uint8_t* image, size_t size);
std::string FindMaterialImageProblem(const uint8_t* image, size_t size);

// The report that a reader makes for a malformed file: names the file and the problem.
std::string DescribeMalformedFile(const char* path, const std::string& problem);
