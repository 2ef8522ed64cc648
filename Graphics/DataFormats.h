// The game's three binary data formats in one place: every size and offset, the one walk of
// each format that checks an image and says where its parts are, the readers and writers of
// its fixed-size parts, the render states, the uniform types that a material can set and the
// names of the uniforms that the game sets itself. The game's readers, the asset builder and
// its inspector, the tests and the benchmarks all go through here, so that they agree on
// every byte and reject exactly the same files. The files carry no magic number, version or
// checksum.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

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

inline void WriteLittleEndian32(uint32_t value, uint8_t* bytes) {
    for (int i = 0; i < 4; ++i) {
        bytes[i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

inline void WriteLittleEndianFloat32(float value, uint8_t* bytes) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    WriteLittleEndian32(bits, bytes);
}

// Each format has one walk, View...Image: it gives an empty text for a well-formed image,
// whose parts then fill `view`, or says what is wrong with it, with `view` left as it was.
// Nothing beyond `size` bytes is read.

// Texts in the files are closed by a NUL; the next one starts right after it.
inline const char* TextAfter(const char* text) {
    return text + std::strlen(text) + 1;
}

// Mesh file: the vertex count and the index count, then the vertex records, then the indices.
constexpr size_t MeshVertexCountOffset = 0;
constexpr size_t MeshIndexCountOffset = 4;
constexpr size_t MeshHeaderSize = 8;
// A vertex record goes to the vertex buffer byte for byte: x, y and z as floats, then one
// byte each of red, green, blue and alpha.
constexpr size_t MeshVertexRecordSize = 16;
constexpr size_t MeshVertexPositionOffset = 0;
constexpr size_t MeshVertexColourOffset = 12;
// The asset builder writes no position with a coordinate beyond this bound, nor a NaN or an
// infinite one: no scene of the game is nearly this large. The game itself uploads whatever
// positions a file holds; OpenGL draws no triangle of a position that is not finite.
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

// The parts of a well-formed mesh image; the pointers point into it.
struct MeshImageView {
    uint32_t vertexCount = 0;
    uint32_t indexCount = 0;
    const uint8_t* vertexRecords = nullptr;  // vertexCount records of MeshVertexRecordSize bytes
    const uint8_t* indices = nullptr;        // indexCount indices of MeshIndexSize bytes
    size_t usedSize = 0;                     // the bytes after these are never read
};
std::string ViewMeshImage(const uint8_t* image, size_t size, MeshImageView& view);

struct MeshVertexRecord {
    float position[3];  // x, y, z
    uint8_t colour[4];  // red, green, blue, alpha
};

MeshVertexRecord ReadMeshVertexRecord(const MeshImageView& mesh, uint32_t vertex);
uint32_t ReadMeshIndex(const MeshImageView& mesh, uint32_t index);
void WriteMeshHeader(uint32_t vertexCount, uint32_t indexCount, uint8_t* header);
void WriteMeshVertexRecord(const MeshVertexRecord& vertex, uint8_t* record);

// Effect file: the vertex shader path and the fragment shader path, each closed by a NUL,
// then one byte of render-state flags. No field has a fixed offset.
using RenderStateFlags = uint8_t;

// The render states by name and bit, in bit order from bit 0; a bit that no state uses is
// ignored. The game's switch for each state is in Graphics/Effect.cpp.
#define EFFECT_RENDER_STATES(X) \
    X(AlphaBlending, 0x01)      \
    X(DepthTesting, 0x02)       \
    X(DepthWriting, 0x04)       \
    X(FaceCulling, 0x08)

namespace RenderState {
#define DEFINE_RENDER_STATE(name, bit) constexpr RenderStateFlags name = bit;
EFFECT_RENDER_STATES(DEFINE_RENDER_STATE)
#undef DEFINE_RENDER_STATE
}  // namespace RenderState

struct RenderStateName {
    const char* name;
    RenderStateFlags mask;
};

inline constexpr RenderStateName RenderStateNames[] = {
#define NAME_RENDER_STATE(name, bit) {#name, RenderState::name},
    EFFECT_RENDER_STATES(NAME_RENDER_STATE)
#undef NAME_RENDER_STATE
};
constexpr unsigned RenderStateCount = sizeof(RenderStateNames) / sizeof(RenderStateNames[0]);

constexpr bool RenderStatesTakeTheLowBitsInOrder() {
    for (unsigned i = 0; i < RenderStateCount; ++i) {
        if (RenderStateNames[i].mask != (1u << i)) {
            return false;
        }
    }
    return RenderStateCount <= 8;
}
static_assert(RenderStatesTakeTheLowBitsInOrder(), "render state N is bit N of the byte");
// The bits from bit RenderStateCount up, which the game ignores.
constexpr RenderStateFlags IgnoredRenderStateBits = static_cast<RenderStateFlags>(0xFF << RenderStateCount);

// The parts of a well-formed effect image; the paths point into it.
struct EffectImageView {
    const char* vertexShaderPath = nullptr;
    const char* fragmentShaderPath = nullptr;
    RenderStateFlags renderStates = 0;
    size_t usedSize = 0;  // the bytes after these are never read
};
std::string ViewEffectImage(const uint8_t* image, size_t size, EffectImageView& view);

// Material file: the effect file path closed by a NUL, one byte of uniform count, that many
// uniform records, then as many names, each closed by a NUL; nothing is aligned.
constexpr unsigned MaterialMaxUniformCount = 255;
// A uniform record: four floats of values, the location (a signed 32-bit number that the
// game replaces), a reserved byte, the value count and two reserved bytes.
constexpr size_t MaterialUniformRecordSize = 24;
constexpr size_t MaterialUniformValuesOffset = 0;
constexpr size_t MaterialUniformLocationOffset = 16;
constexpr size_t MaterialUniformValueCountOffset = 21;
constexpr unsigned MaterialUniformMaxValueCount = 4;

// Where the records and the names start, after an effect path of `effectPathLength` bytes.
constexpr size_t MaterialUniformRecordsOffset(size_t effectPathLength) {
    return effectPathLength + 2;
}
constexpr size_t MaterialUniformNamesOffset(size_t effectPathLength, unsigned uniformCount) {
    return MaterialUniformRecordsOffset(effectPathLength) + MaterialUniformRecordSize * uniformCount;
}

// The uniform types that a material can set, each with the value count that stands for it
// in a uniform record, its GLSL name, the GL type number that a shader's reflection gives
// for it and the entry point that sends it. A record's value count is its type, and a record
// holds four floats, so these four are all that the format can say (Assets/README.md says
// why no row can be added). The value counts run 1 to 4 in list order, so that the game
// finds the sender of a value count without a search; any other value count is never set.
#define MATERIAL_UNIFORM_TYPES(X)       \
    X(1, "float", 0x1406, glUniform1fv) \
    X(2, "vec2", 0x8B50, glUniform2fv)  \
    X(3, "vec3", 0x8B51, glUniform3fv)  \
    X(4, "vec4", 0x8B52, glUniform4fv)

struct MaterialUniformType {
    unsigned valueCount;
    const char* name;
    int glType;
};

inline constexpr MaterialUniformType MaterialUniformTypes[] = {
#define DESCRIBE_UNIFORM_TYPE(valueCount, name, glType, sender) {valueCount, name, glType},
    MATERIAL_UNIFORM_TYPES(DESCRIBE_UNIFORM_TYPE)
#undef DESCRIBE_UNIFORM_TYPE
};
constexpr unsigned MaterialUniformTypeCount = sizeof(MaterialUniformTypes) / sizeof(MaterialUniformTypes[0]);

constexpr bool UniformTypesCountFromOneAndFitTheRecord() {
    for (unsigned i = 0; i < MaterialUniformTypeCount; ++i) {
        if (MaterialUniformTypes[i].valueCount != i + 1 ||
            MaterialUniformTypes[i].valueCount > MaterialUniformMaxValueCount) {
            return false;
        }
    }
    return true;
}
static_assert(UniformTypesCountFromOneAndFitTheRecord(),
              "uniform type N has value count N, and its values fit in a record");

// None for a value count that stands for no type (such a uniform is never set), or for a
// GL type that a material cannot set. The first is inline: the game asks it every frame.
constexpr const MaterialUniformType* FindMaterialUniformType(unsigned valueCount) {
    return valueCount >= 1 && valueCount <= MaterialUniformTypeCount ? &MaterialUniformTypes[valueCount - 1] : nullptr;
}
const MaterialUniformType* FindMaterialUniformTypeOfGlType(int glType);
// "float, vec2, vec3 and vec4".
std::string ListMaterialUniformTypeNames();

// The parts of a well-formed material image; the pointers point into it.
struct MaterialImageView {
    const char* effectPath = nullptr;
    unsigned uniformCount = 0;
    const uint8_t* uniformRecords = nullptr;  // uniformCount records of MaterialUniformRecordSize bytes
    const char* firstUniformName = nullptr;   // the others follow, each after the NUL of the one before
    size_t usedSize = 0;                      // the bytes after these are never read
};
std::string ViewMaterialImage(const uint8_t* image, size_t size, MaterialImageView& view);

// What a uniform record says; the location and the reserved bytes are never read.
struct MaterialUniformValues {
    float values[MaterialUniformMaxValueCount];
    uint8_t valueCount;
};

MaterialUniformValues ReadMaterialUniformRecord(const MaterialImageView& material, unsigned uniform);
// The stored location is -1 and the reserved bytes 0.
void WriteMaterialUniformRecord(const MaterialUniformValues& uniform, uint8_t* record);

// The matrices that the game sets for every draw, each a mat4 of the effect's program,
// looked up in this order.
constexpr const char* LocalToWorldUniformName = "g_Local_To_World";
constexpr const char* WorldToViewUniformName = "g_World_To_View";
constexpr const char* ViewToScreenUniformName = "g_View_To_Screen";
inline constexpr const char* TransformUniformNames[] = {LocalToWorldUniformName, WorldToViewUniformName,
                                                        ViewToScreenUniformName};

// The report that a reader makes for a malformed file: names the file and the problem.
std::string DescribeMalformedFile(const char* path, const std::string& problem);
