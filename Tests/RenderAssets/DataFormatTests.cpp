// The checks of the three binary formats, which the game's readers and the asset builder share.
#include "AssetBytes.h"
#include "Graphics/DataFormats.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

struct FormatCase {
    const char* name;
    std::function<std::string(const uint8_t*, size_t)> check;
    Bytes bytes;
    std::string expectedProblem;  // empty: well-formed
};

std::string Mesh(const uint8_t* image, size_t size) { return FindMeshImageProblem(image, size); }
std::string Effect(const uint8_t* image, size_t size) { return FindEffectImageProblem(image, size); }
std::string Material(const uint8_t* image, size_t size) { return FindMaterialImageProblem(image, size); }

Bytes Truncated(Bytes bytes, size_t size) {
    bytes.resize(size);
    return bytes;
}

Bytes WithTrailingBytes(Bytes bytes) {
    bytes.insert(bytes.end(), {1, 2, 3, 0xFF});
    return bytes;
}

Bytes WithCountByte(Bytes bytes, uint8_t count) {
    bytes.push_back(count);
    return bytes;
}

Bytes MeshHeader(uint32_t vertexCount, uint32_t indexCount) {
    Bytes bytes;
    Append32(bytes, vertexCount);
    Append32(bytes, indexCount);
    return bytes;
}

const TestUniform Tint{"g_Tint", {1, 0, 0, 1}, 4};
const TestUniform Glow{"g_Glow", {0.5f, 0, 0, 0}, 1};

const FormatCase FormatCases[] = {
    // Meshes.
    {"OneTriangle", Mesh, OneTriangleMeshBytes(), ""},
    {"EmptyMesh", Mesh, MeshHeader(0, 0), ""},
    {"MeshTrailingBytes", Mesh, WithTrailingBytes(OneTriangleMeshBytes()), ""},
    {"MeshEmptyFile", Mesh, {}, "it holds 0 bytes, but a mesh file needs at least 8 for its vertex and index counts"},
    {"MeshOneByte", Mesh, {3}, "it holds 1 byte, but a mesh file needs at least 8 for its vertex and index counts"},
    {"MeshHalfHeader", Mesh, Truncated(OneTriangleMeshBytes(), 7),
     "it holds 7 bytes, but a mesh file needs at least 8 for its vertex and index counts"},
    {"MeshLastIndexCut", Mesh, Truncated(OneTriangleMeshBytes(), 67),
     "it holds 67 bytes, but a mesh file with vertex count 3 and index count 3 needs 68"},
    {"MeshVerticesCut", Mesh, Truncated(OneTriangleMeshBytes(), 40),
     "it holds 40 bytes, but a mesh file with vertex count 3 and index count 3 needs 68"},
    // 8 + 16 * (2^32 - 1) + 4 * (2^32 - 1) would wrap in 32 bits.
    {"MeshHugeCounts", Mesh, MeshHeader(0xFFFFFFFF, 0xFFFFFFFF),
     "it holds 8 bytes, but a mesh file with vertex count 4294967295 and index count 4294967295 needs 85899345908"},
    {"MeshIndexCountWraps", Mesh, MeshHeader(0, 0x40000000),
     "it holds 8 bytes, but a mesh file with vertex count 0 and index count 1073741824 needs 4294967304"},
    {"MeshIndexOutOfRange", Mesh, MeshBytes({{0, 0, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0, 0}}, {0, 1, 2}),
     "its index number 2 (counting from 0) is 2, which is not below its vertex count of 2"},
    {"MeshIndexWithoutVertices", Mesh, MeshBytes({}, {0}),
     "its index number 0 (counting from 0) is 0, which is not below its vertex count of 0"},
    // Effects.
    {"Effect", Effect, EffectBytes("a.vert", "b.frag", 0x0F), ""},
    {"EffectEmptyPaths", Effect, EffectBytes("", "", 0), ""},
    {"EffectTrailingBytes", Effect, WithTrailingBytes(EffectBytes("a.vert", "b.frag", 0x0F)), ""},
    {"EffectEmptyFile", Effect, {}, "it ends before the NUL that closes the vertex shader path of an effect file"},
    {"EffectNoNul", Effect, TextBytes("a.vert"),
     "it ends before the NUL that closes the vertex shader path of an effect file"},
    {"EffectOneNul", Effect, Truncated(EffectBytes("a.vert", "b.frag", 0), 10),
     "it ends before the NUL that closes the fragment shader path of an effect file"},
    {"EffectNoFlags", Effect, Truncated(EffectBytes("a.vert", "b.frag", 0), 14),
     "it ends before the render-state byte that follows the shader paths of an effect file"},
    // Materials.
    {"Material", Material, MaterialBytes("e.effect", {Tint, Glow}), ""},
    {"MaterialNoUniforms", Material, MaterialBytes("e.effect", {}), ""},
    {"MaterialTrailingBytes", Material, WithTrailingBytes(MaterialBytes("e.effect", {Tint})), ""},
    {"MaterialEmptyFile", Material, {},
     "it ends before the NUL that closes the effect file path of a material file"},
    {"MaterialNoPathNul", Material, TextBytes("e.effect"),
     "it ends before the NUL that closes the effect file path of a material file"},
    {"MaterialNoCount", Material, Truncated(MaterialBytes("e.effect", {}), 9),
     "it ends before the uniform count that follows the effect file path of a material file"},
    {"MaterialRecordCut", Material, Truncated(MaterialBytes("e.effect", {Tint, Glow}), 10 + 24 + 23),
     "it holds 57 bytes, but a material file with uniform count 2 needs 58 before the names"},
    {"MaterialHugeCount", Material, WithCountByte(Truncated(MaterialBytes("e.effect", {}), 9), 255),
     "it holds 10 bytes, but a material file with uniform count 255 needs 6130 before the names"},
    {"MaterialNoNames", Material, Truncated(MaterialBytes("e.effect", {Tint}), 10 + 24),
     "it ends before the NUL that closes the name of uniform 1 of 1 of a material file"},
    {"MaterialSecondNameCut", Material, Truncated(MaterialBytes("e.effect", {Tint, Glow}), 10 + 48 + 7 + 6),
     "it ends before the NUL that closes the name of uniform 2 of 2 of a material file"},
};

class DataFormatCheck : public testing::TestWithParam<FormatCase> {};

TEST_P(DataFormatCheck, FindsExactlyTheProblem) {
    const FormatCase& c = GetParam();
    // A block of exactly the image's size, so that a read beyond it shows under the sanitizers.
    const FileImage image = ImageOf(c.bytes);
    EXPECT_EQ(c.check(image.bytes.get(), image.size), c.expectedProblem);
}

INSTANTIATE_TEST_SUITE_P(Images, DataFormatCheck, testing::ValuesIn(FormatCases),
                         [](const testing::TestParamInfo<FormatCase>& testCase) { return std::string(testCase.param.name); });

TEST(DataFormats, DescribesMalformedFileByPathAndProblem) {
    EXPECT_EQ(DescribeMalformedFile("data/x.msh", "it holds 1 byte, but it needs 8"),
              "The file \"data/x.msh\" is malformed: it holds 1 byte, but it needs 8");
}

}  // namespace
