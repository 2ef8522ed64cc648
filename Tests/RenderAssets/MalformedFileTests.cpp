// Malformed data files through the game's readers: exactly one report naming the file and
// its fault, and nothing uploaded from it.
#include "Graphics/Material.h"
#include "Graphics/Mesh.h"
#include "Graphics/OpenGlExtensions.h"
#include "RenderAssetTest.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

// Chooses which reader a case goes through in the test below.
enum class FileKind { Mesh, Effect, Material };

// The bytes are written to disk under the case's name, and that path is what the report must
// quote.
struct MalformedFile {
    const char* name;
    FileKind kind;
    Bytes bytes;
    const char* problem;  // none: the file is well-formed, but its read comes up short
};

// Shortens a copy. The size must be below the image's, since a larger one would add zeros.
Bytes Cut(Bytes bytes, size_t size) {
    bytes.resize(size);
    return bytes;
}

const TestUniform Tint{"g_Tint", {1, 0, 0, 1}, 4};

// The huge counts are chosen to wrap: 16 * 2^28 is 2^32 and 4 * 0xC0000000 is 3 * 2^32, so with
// the 8 bytes of counts the mesh needs 2^34 + 8. In 32 bits that would be 8, just what the file
// holds. The material with count 200 needs 3 + 200 * 24 = 4803 bytes. The cut name ends three
// letters in, after 2 bytes of path, 1 of count and 24 of record.
const MalformedFile MalformedFiles[] = {
    {"MeshHalfHeader", FileKind::Mesh, Cut(OneTriangleMeshBytes(), 5),
     "it holds 5 bytes, but a mesh file needs at least 8 for its vertex and index counts"},
    {"MeshIndicesCut", FileKind::Mesh, Cut(OneTriangleMeshBytes(), 60),
     "it holds 60 bytes, but a mesh file with vertex count 3 and index count 3 needs 68"},
    {"MeshHugeCounts", FileKind::Mesh, MeshHeaderBytes(0x10000000, 0xC0000000),
     "it holds 8 bytes, but a mesh file with vertex count 268435456 and index count 3221225472 needs 17179869192"},
    {"MeshIndexOutOfRange", FileKind::Mesh, MeshBytes({{0, 0, 0, 0, 0, 0, 0}}, {0, 0, 1}),
     "its index number 2 (counting from 0) is 1, which is not below its vertex count of 1"},
    {"EffectEmpty", FileKind::Effect, {},
     "it ends before the NUL that closes the vertex shader path of an effect file"},
    {"EffectOnePath", FileKind::Effect, TextBytes(std::string("a.vert") + '\0' + "b.frag"),
     "it ends before the NUL that closes the fragment shader path of an effect file"},
    {"EffectNoFlags", FileKind::Effect, Cut(EffectBytes("a.vert", "b.frag", 0x0F), 14),
     "it ends before the render-state byte that follows the shader paths of an effect file"},
    {"MaterialNoPathNul", FileKind::Material, TextBytes("data/x.effect"),
     "it ends before the NUL that closes the effect file path of a material file"},
    {"MaterialNoCount", FileKind::Material, Cut(MaterialBytes("e", {}), 2),
     "it ends before the uniform count that follows the effect file path of a material file"},
    {"MaterialHugeCount", FileKind::Material, Bytes{'e', 0, 200, 1, 2, 3},
     "it holds 6 bytes, but a material file with uniform count 200 needs 4803 before the names"},
    {"MaterialNameCut", FileKind::Material, Cut(MaterialBytes("e", {Tint}), 2 + 1 + 24 + 3),
     "it ends before the NUL that closes the name of uniform 1 of 1 of a material file"},
    // A read that comes up short is given up the same way, with its own words.
    {"MeshShortRead", FileKind::Mesh, OneTriangleMeshBytes(), nullptr},
    {"EffectShortRead", FileKind::Effect, EffectBytes("a.vert", "b.frag", 0x0F), nullptr},
    {"MaterialShortRead", FileKind::Material, MaterialBytes("e", {Tint}), nullptr},
};

class MalformedFileTest : public RenderAssetTest, public testing::WithParamInterface<MalformedFile> {};

TEST_P(MalformedFileTest, IsReportedOnceAndNothingIsUploaded) {
    const MalformedFile& c = GetParam();
    // One answer for the one box expected. It is scripted before any reader runs.
    Testing::ScriptMessageBoxAnswer(IDOK);
    const std::string path = WriteFile(c.name, c.bytes);
    const std::string report =
        c.problem ? "The file \"" + path + "\" is malformed: " + c.problem : std::string("Error reading file");
    // The bytes of these cases are well-formed, so only a failing fread can lead to the report.
    if (!c.problem) {
        // The first file the reader opens: for an effect, the material that names it is read whole.
        Testing::FailCall("fread", c.kind == FileKind::Effect ? 2 : 1, ERROR_HANDLE_EOF);
    }
    // Each branch releases what it made, because the counts of live objects after the switch cover
    // all three.
    switch (c.kind) {
    case FileKind::Mesh: {
        Mesh mesh;
        MeshImage image = mesh.ReadMeshFile(path.c_str());
        EXPECT_FALSE(image);
        EXPECT_EQ(mesh.GetVertexCount(), 0u);
        EXPECT_EQ(mesh.GetIndexCount(), 0u);
        // As after a short read: created, with empty buffers and nothing to draw.
        EXPECT_TRUE(mesh.Create(std::move(image)));
        // The index buffer's binding belongs to the vertex array, so that has to be bound before
        // the buffer's size can be asked for.
        glBindVertexArray(mesh.GetVertexArrayId());
        EXPECT_EQ(BufferSize(GL_ELEMENT_ARRAY_BUFFER), 0);
        glBindVertexArray(0);
        mesh.Release();
        break;
    }
    case FileKind::Effect: {
        // Named by a well-formed material, as the game meets effect files.
        const std::string materialPath = WriteFile("uses.material", MaterialBytes(path, {}));
        Material material;
        material.Load(materialPath.c_str());
        // The material itself loads, but the effect it names gets no program.
        EXPECT_EQ(material.GetEffect().GetProgramId(), 0u);
        EXPECT_EQ(CallsOf(Testing::FailableCallsMade(), "CreateFileA"), 0) << "no shader file is opened";
        material.Release();
        break;
    }
    case FileKind::Material: {
        Material material;
        material.Load(path.c_str());
        EXPECT_EQ(material.GetUniformCount(), 0u);
        EXPECT_EQ(material.GetEffect().GetProgramId(), 0u);
        // The single open is that of the material file.
        EXPECT_EQ(CallsOf(Testing::FailableCallsMade(), "fopen_s"), 1) << "its effect file is not looked for";
        material.Release();
        break;
    }
    }
    // Exactly this one report: a fault must not set off a second box further along the load.
    ExpectReports({report});
    // A mesh is still created after a failed read and makes its vertex and index buffers, both
    // without data from the file. The other two kinds stop before they make any object.
    EXPECT_EQ(Testing::GlObjectsCreated(Testing::GlObjectKind::Buffer), c.kind == FileKind::Mesh ? 2 : 0);
    EXPECT_EQ(Testing::GlObjectsCreated(Testing::GlObjectKind::Program), 0);
    EXPECT_EQ(Testing::GlObjectsCreated(Testing::GlObjectKind::Shader), 0);
    EXPECT_EQ(Testing::LiveGlObjects(), 0);
}

// GoogleTest takes only letters, digits and underscores here, and the same name also serves as the
// file's name on disk.
INSTANTIATE_TEST_SUITE_P(Files, MalformedFileTest, testing::ValuesIn(MalformedFiles),
                         [](const testing::TestParamInfo<MalformedFile>& testCase) { return std::string(testCase.param.name); });

// The reports name the file as the game was given it.
TEST_F(RenderAssetTest, MalformedReportWordsTheFileAndItsFault) {
    Testing::ScriptMessageBoxAnswer(IDOK);
    Mesh mesh;
    // The image is given in memory, so the path serves only for the report. Its 40 bytes hold the
    // counts and two of the three vertices. Create is not called, so there is nothing to release.
    EXPECT_FALSE(mesh.ReadMeshImage(ImageOf(Cut(OneTriangleMeshBytes(), 40)), "data/x.msh"));
    ExpectReports({"The file \"data/x.msh\" is malformed: it holds 40 bytes, but a mesh file with vertex count 3 "
                   "and index count 3 needs 68"});
}

}  // namespace
