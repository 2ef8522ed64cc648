// The walks of the three binary formats, which the game's readers and the asset builder share:
// the problem they find, the parts they show, and the writers and tables beside them.
#include "AssetBytes.h"
#include "Graphics/DataFormats.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// One image and the exact text its walk must return. The test compares the whole string, so
// rewording a problem in the walks means rewording it here too.
struct FormatCase {
    const char* name;
    // Mesh, Effect and Material below share this signature, which is what lets one table hold the
    // cases of all three formats.
    std::function<std::string(const uint8_t*, size_t)> check;
    Bytes bytes;
    std::string expectedProblem;  // empty: well-formed
};

// Drops the view and keeps only the problem, which is empty for a well-formed image. What the
// walks put into their views is checked by the DataFormatView tests further down.
std::string Mesh(const uint8_t* image, size_t size) {
    MeshImageView view;
    return ViewMeshImage(image, size, view);
}
std::string Effect(const uint8_t* image, size_t size) {
    EffectImageView view;
    return ViewEffectImage(image, size, view);
}
std::string Material(const uint8_t* image, size_t size) {
    MaterialImageView view;
    return ViewMaterialImage(image, size, view);
}

// Works on its own copy, so the builder's image stays whole. The size must not exceed the image's,
// because resize would then pad with zeros instead of cutting.
Bytes Truncated(Bytes bytes, size_t size) {
    bytes.resize(size);
    return bytes;
}

// The walks accept bytes after the used part, so an image that was well-formed stays so with these
// four added.
Bytes WithTrailingBytes(Bytes bytes) {
    bytes.insert(bytes.end(), {1, 2, 3, 0xFF});
    return bytes;
}

// Puts a count of the caller's choice behind a material image cut just before its own. "e.effect"
// and its NUL take 9 bytes, so cutting there and adding 255 gives a 10-byte image that promises
// 255 uniforms and holds none.
Bytes WithCountByte(Bytes bytes, uint8_t count) {
    bytes.push_back(count);
    return bytes;
}

// With two vertices the highest valid index is 1, and 2 is the first that is out of range.
const std::vector<TestVertex> TwoVertices = {{0, 0, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0, 0}};
// The cases below copy Tint and Glow while the table is being built, so both must stay defined
// above it. Each name is six letters and a NUL, the 7 bytes that the size sums in the material
// cases count.
const TestUniform Tint{"g_Tint", {1, 0, 0, 1}, 4};
const TestUniform Glow{"g_Glow", {0.5f, 0, 0, 0}, 1};

// Most cuts sit right at a boundary. A mesh is 8 bytes of counts, 16 per vertex and 4 per index,
// so one triangle takes 8 + 48 + 12 = 68 and a cut to 67 loses one byte of the last index.
// "e.effect", its NUL and the count take 10 bytes and each uniform record 24, so two records end
// at 58. An index count of 0x40000000 needs 4 * 2^30 + 8 bytes, which in 32 bits would wrap to 8,
// exactly the size of the image given.
const FormatCase FormatCases[] = {
    // Meshes.
    {"OneTriangle", Mesh, OneTriangleMeshBytes(), ""},
    {"EmptyMesh", Mesh, MeshHeaderBytes(0, 0), ""},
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
    {"MeshHugeCounts", Mesh, MeshHeaderBytes(0xFFFFFFFF, 0xFFFFFFFF),
     "it holds 8 bytes, but a mesh file with vertex count 4294967295 and index count 4294967295 needs 85899345908"},
    {"MeshIndexCountWraps", Mesh, MeshHeaderBytes(0, 0x40000000),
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
    // Compares the full text, so a well-formed image must give an empty string and a malformed one
    // the first fault its walk meets, with the right numbers in it.
    EXPECT_EQ(c.check(image.bytes.get(), image.size), c.expectedProblem);
}

// The case's name becomes part of the test's name, so names must be unique in the table and hold
// only letters, digits and underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Images, DataFormatCheck, testing::ValuesIn(FormatCases),
                         [](const testing::TestParamInfo<FormatCase>& testCase) { return std::string(testCase.param.name); });

// The indices are scanned in blocks, each place of a block on its own, then the rest one by
// one: two blocks and a rest, with the one bad index at each place in turn.
TEST(DataFormats, AnIndexOutOfRangeIsFoundWhereverItIs) {
    // The 19 has to stay more than two blocks and less than three. If the scan's block size
    // changes, this count must be checked against it.
    for (uint32_t bad = 0; bad < 19; ++bad) {
        // Every index is 1, the highest valid one for two vertices, and the bad one is 2, the
        // lowest invalid one. A comparison that is off by one in either direction therefore fails.
        std::vector<uint32_t> indices(19, 1);
        indices[bad] = 2;
        const FileImage image = ImageOf(MeshBytes(TwoVertices, indices));
        // The report must give the exact place, so finding that some index in a block is bad is
        // not enough.
        EXPECT_EQ(Mesh(image.bytes.get(), image.size), "its index number " + std::to_string(bad) +
                                                           " (counting from 0) is 2, which is not below its vertex count of 2");
    }
}

// Trailing bytes show where the used part ends.
TEST(DataFormatView, MeshShowsItsCountsRecordsAndIndices) {
    const FileImage image = ImageOf(WithTrailingBytes(OneTriangleMeshBytes()));
    MeshImageView view;
    ASSERT_EQ(ViewMeshImage(image.bytes.get(), image.size, view), "");
    EXPECT_EQ(view.vertexCount, 3u);
    EXPECT_EQ(view.indexCount, 3u);
    // The view points into the image instead of holding copies, so the image must outlive it. The
    // vertices follow the two 4-byte counts, and the indices start at 8 + 3 * 16 = 56.
    EXPECT_EQ(view.vertexRecords, image.bytes.get() + 8);
    EXPECT_EQ(view.indices, image.bytes.get() + 56);
    // The image holds 72 bytes with the four trailing ones, and only the first 68 belong to the
    // mesh.
    EXPECT_EQ(view.usedSize, 68u);
    // Record 1 tells whether the reader steps by the full 16 bytes: a wrong step would mix the
    // position and colour of neighbouring vertices.
    const MeshVertexRecord second = ReadMeshVertexRecord(view, 1);
    EXPECT_EQ(std::vector<float>(second.position, second.position + 3), (std::vector<float>{1, -1, 0}));
    EXPECT_EQ(Bytes(second.colour, second.colour + 4), (Bytes{0, 255, 0, 255}));
    EXPECT_EQ(ReadMeshIndex(view, 2), 2u);
}

TEST(DataFormatView, EffectShowsItsPathsAndRenderStates) {
    const FileImage image = ImageOf(WithTrailingBytes(EffectBytes("a.vert", "b.frag", 0x2B)));
    EffectImageView view;
    ASSERT_EQ(ViewEffectImage(image.bytes.get(), image.size, view), "");
    EXPECT_STREQ(view.vertexShaderPath, "a.vert");
    EXPECT_STREQ(view.fragmentShaderPath, "b.frag");
    // The 0x20 in 0x2B lies above the four render states, and the view still shows it: the walk
    // hands on the byte as stored.
    EXPECT_EQ(view.renderStates, 0x2B);
    // Two paths of 6 letters with their NULs and the one state byte: 7 + 7 + 1.
    EXPECT_EQ(view.usedSize, 15u);
}

TEST(DataFormatView, MaterialShowsItsPathRecordsAndNames) {
    const FileImage image = ImageOf(WithTrailingBytes(MaterialBytes("e.effect", {Tint, Glow})));
    MaterialImageView view;
    ASSERT_EQ(ViewMaterialImage(image.bytes.get(), image.size, view), "");
    EXPECT_STREQ(view.effectPath, "e.effect");
    EXPECT_EQ(view.uniformCount, 2u);
    // The records start after the 8 letters of the path, its NUL and the count byte.
    EXPECT_EQ(view.uniformRecords, image.bytes.get() + 10);
    EXPECT_STREQ(view.firstUniformName, "g_Tint");
    // Only the first name has a pointer in the view. The names lie one after another, so each
    // further one is reached by stepping past the NUL of the one before.
    EXPECT_STREQ(TextAfter(view.firstUniformName), "g_Glow");
    // 10 bytes up to the records, two records of 24, and two names of 7 bytes each: 72 of the
    // image's 76.
    EXPECT_EQ(view.usedSize, 10u + 48 + 7 + 7);
    const MaterialUniformValues glow = ReadMaterialUniformRecord(view, 1);
    EXPECT_EQ(std::vector<float>(glow.values, glow.values + 4), (std::vector<float>{0.5f, 0, 0, 0}));
    EXPECT_EQ(glow.valueCount, 1);
}

TEST(DataFormatView, MalformedImageLeavesTheViewAsItWas) {
    // One vertex and the indices 0 and 1: the size is right, and the fault shows only in the last
    // index. The view may thus be filled only once the index scan has passed.
    const FileImage mesh = ImageOf(MeshBytes({{0, 0, 0, 0, 0, 0, 0}}, {0, 1}));
    MeshImageView meshView;
    // A value that is neither the default nor the file's count of 1, so both a reset and a partial
    // fill would show.
    meshView.vertexCount = 7;
    EXPECT_NE(ViewMeshImage(mesh.bytes.get(), mesh.size, meshView), "");
    EXPECT_EQ(meshView.vertexCount, 7u);
    EXPECT_EQ(meshView.indices, nullptr);
    // Path, count and the one record are complete, and the cut falls three letters into the name.
    // A walk that stored parts as it went would already have set the path and the count.
    const FileImage material = ImageOf(Truncated(MaterialBytes("e.effect", {Tint}), 10 + 24 + 3));
    MaterialImageView materialView;
    EXPECT_NE(ViewMaterialImage(material.bytes.get(), material.size, materialView), "");
    EXPECT_EQ(materialView.effectPath, nullptr);
    EXPECT_EQ(materialView.uniformCount, 0u);
}

// The writers against the field-by-field bytes of the tests' own builders.
TEST(DataFormatWriters, WriteTheRecordsThatTheWalksRead) {
    // The writers fill a buffer that the caller has sized: here 8 bytes of counts and one 16-byte
    // vertex.
    Bytes mesh(MeshImageSize(1, 0));
    WriteMeshHeader(1, 0, mesh.data());
    WriteMeshVertexRecord({{0.5f, -2, 3}, {1, 2, 3, 4}}, mesh.data() + MeshHeaderSize);
    EXPECT_EQ(mesh, MeshBytes({{0.5f, -2, 3, 1, 2, 3, 4}}, {}));

    // A record is four floats, a 4-byte location and four more bytes, 24 in all.
    Bytes record(MaterialUniformRecordSize);
    WriteMaterialUniformRecord({{1, 0.5f, -2, 0}, 3}, record.data());
    Bytes expected;
    for (float value : {1.0f, 0.5f, -2.0f, 0.0f}) {
        AppendFloat(expected, value);
    }
    Append32(expected, 0xFFFFFFFF);  // no location: the game looks it up by name
    // The value count, 3, is the second of the last four bytes, and the others are zero.
    expected.insert(expected.end(), {0, 3, 0, 0});
    EXPECT_EQ(record, expected);
}

TEST(DataFormatTables, UniformTypesGoByValueCountAndGlType) {
    // Indexed by value count. The null ends stand for 0 and 5, the counts just outside the range
    // that has a type.
    const char* const names[] = {nullptr, "float", "vec2", "vec3", "vec4", nullptr};
    for (unsigned valueCount = 0; valueCount <= 5; ++valueCount) {
        const MaterialUniformType* type = FindMaterialUniformType(valueCount);
        if (names[valueCount] == nullptr) {
            EXPECT_EQ(type, nullptr) << valueCount;
            continue;
        }
        ASSERT_NE(type, nullptr) << valueCount;
        EXPECT_STREQ(type->name, names[valueCount]);
        EXPECT_EQ(type->valueCount, valueCount);
        // Looking the type up again by its GL type must lead to the very same entry, not just an
        // equal one, so the two lookups cannot drift apart.
        EXPECT_EQ(FindMaterialUniformTypeOfGlType(type->glType), type);
    }
    // GL_FLOAT and GL_FLOAT_VEC4 as a shader's reflection names them; a mat4 no material sets.
    EXPECT_STREQ(FindMaterialUniformTypeOfGlType(0x1406)->name, "float");
    EXPECT_STREQ(FindMaterialUniformTypeOfGlType(0x8B52)->name, "vec4");
    EXPECT_EQ(FindMaterialUniformTypeOfGlType(0x8B5C), nullptr);
    EXPECT_EQ(ListMaterialUniformTypeNames(), "float, vec2, vec3 and vec4");
}

TEST(DataFormatTables, RenderStatesLeaveTheHighBitsIgnored) {
    // Four states fill the bits 0 to 3, and the ignored mask covers the remaining four of the
    // byte. A fifth state would have to take a bit out of that mask.
    EXPECT_EQ(RenderStateCount, 4u);
    EXPECT_EQ(IgnoredRenderStateBits, 0xF0);
}

TEST(DataFormats, DescribesMalformedFileByPathAndProblem) {
    // The problem follows the colon unchanged, which is why the walks word theirs in lower case
    // and speak of the file as "it".
    EXPECT_EQ(DescribeMalformedFile("data/x.msh", "it holds 1 byte, but it needs 8"),
              "The file \"data/x.msh\" is malformed: it holds 1 byte, but it needs 8");
}

}  // namespace
