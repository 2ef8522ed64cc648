// The builder's command line: what `inspect` says about shipped and damaged files (the
// game's own checks, in the game's own words), its exit codes, and `build` itself.
#include "Build.h"
#include "DataTestSupport.h"
#include "Inspect.h"
#include "TextAssets.h"
#include "Files.h"

#include "Graphics/DataFormats.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <vector>

namespace {

// The builder's exit codes. Warnings alone still give success.
constexpr int ExitSuccess = 0;
// For a source or data file that is faulty or cannot be opened.
constexpr int ExitProblem = 1;
// For wrong arguments, and for a file name whose extension the builder does not know.
constexpr int ExitUsage = 2;

using Damage = void (*)(ByteBlock& bytes);

void KeepFirst100Bytes(ByteBlock& bytes) {
    // Keeps the 8-byte header and 92 bytes of the vertices, so the counts can still be read and
    // the full size worked out from them.
    bytes.resize(100);
}

void KeepFirst5Bytes(ByteBlock& bytes) {
    // Ends inside the 8-byte header, before both counts are complete.
    bytes.resize(5);
}

// Sets the last index to the vertex count, the first value out of range: with 16 vertices the
// indices run from 0 to 15. Changing the low byte is enough, as the other three bytes of an index
// below 256 are zero.
void PointLastIndexPastTheVertices(ByteBlock& bytes) {
    const uint8_t vertexCount = bytes[0];  // the pyramid's 16 vertices
    bytes[bytes.size() - 4] = vertexCount;
}

// Finds the zero byte numbered by which, counting from 1: in "a", NUL, "b", NUL the second is at
// offset 3. With fewer zero bytes it returns the block's size. It counts any zero byte, so it
// suits just the strings at the start of a file.
size_t OffsetOfNul(const ByteBlock& bytes, int which) {
    size_t offset = 0;
    for (int seen = 0; offset < bytes.size(); ++offset) {
        if (bytes[offset] == 0 && ++seen == which) {
            break;
        }
    }
    return offset;
}

void CutBeforeSecondNul(ByteBlock& bytes) {
    // An effect file holds the vertex shader path, the fragment shader path, each with its NUL,
    // and one byte of render states. This leaves the second path without its end.
    bytes.resize(OffsetOfNul(bytes, 2));
}

void CutAfterSecondNul(ByteBlock& bytes) {
    // The 1 keeps the second NUL, so both paths are whole and just the render-state byte is
    // missing.
    bytes.resize(OffsetOfNul(bytes, 2) + 1);
}

// The path, its NUL, the count and 10 bytes of the 24-byte record.
void CutInsideTheFirstRecord(ByteBlock& bytes) {
    // The 2 stands for the NUL and the count byte. With a path of 24 characters this keeps 24 + 2
    // + 10 = 36 bytes, while a whole record needs 24 + 2 + 24 = 50.
    bytes.resize(OffsetOfNul(bytes, 1) + 2 + 10);
}

void CutTheLastNameNul(ByteBlock& bytes) {
    // The file ends with the NUL of its last uniform's name, so without that byte the name has no
    // end.
    bytes.pop_back();
}

struct DamagedFile {
    const char* name;
    const char* shippedFile;
    Damage damage;
    const char* problemMentions;  // shows that the damage meets the check it was made for
};

// The sizes follow from the formats: the pyramid needs 8 + 16 vertices of 16 bytes + 18 indices of
// 4 bytes = 336. Its last index is number 17, counted from 0.
const DamagedFile DamagedFiles[] = {
    {"TruncatedMesh", "data/pyramid.msh", KeepFirst100Bytes, "needs 336"},
    {"MeshWithoutHeader", "data/pyramid.msh", KeepFirst5Bytes, "needs at least 8"},
    {"IndexOutOfRange", "data/pyramid.msh", PointLastIndexPastTheVertices, "index number 17"},
    {"EffectWithoutSecondNul", "data/Opaque.effect", CutBeforeSecondNul, "fragment shader path"},
    {"EffectWithoutFlags", "data/Opaque.effect", CutAfterSecondNul, "render-state byte"},
    {"MaterialWithShortRecord", "data/OpaqueRed.material", CutInsideTheFirstRecord, "needs 50"},
    {"MaterialNameWithoutNul", "data/OpaqueRed.material", CutTheLastNameNul, "name of uniform 1"},
};

// Calls the view function that fits the extension and returns its problem text. Whatever is
// neither .msh nor .effect is taken for a material, which is enough for the table above.
std::string FindProblem(const std::string& path, const ByteBlock& bytes) {
    const std::string extension = std::filesystem::path(path).extension().string();
    MeshImageView mesh;
    EffectImageView effect;
    MaterialImageView material;
    if (extension == ".msh") {
        return ViewMeshImage(bytes.data(), bytes.size(), mesh);
    }
    return extension == ".effect" ? ViewEffectImage(bytes.data(), bytes.size(), effect)
                                  : ViewMaterialImage(bytes.data(), bytes.size(), material);
}

class DamagedFileTest : public testing::TestWithParam<DamagedFile> {};

TEST_P(DamagedFileTest, InspectNamesTheProblemAsTheGameWould) {
    ByteBlock bytes = ReadFileOrFail(SourcePath(GetParam().shippedFile));
    GetParam().damage(bytes);
    // The damaged copy keeps its file name, because the extension decides how it is read.
    const std::string path =
        MakeScratchDirectory() + "/" + std::filesystem::path(GetParam().shippedFile).filename().string();
    WriteFileOrFail(path, bytes);
    const std::string problem = FindProblem(path, bytes);
    // Makes sure that the damage ran into the intended check before the program is started, so
    // that a row cannot pass because of some other problem.
    ASSERT_NE(problem.find(GetParam().problemMentions), std::string::npos) << problem;

    const CommandResult result = RunAssetBuilder("inspect " + Quoted(path));
    EXPECT_EQ(result.exitCode, ExitProblem);
    // The whole output is compared: the one line with the problem and nothing else.
    EXPECT_EQ(result.output, DescribeMalformedFile(path.c_str(), problem) + "\n");
}

INSTANTIATE_TEST_SUITE_P(Data, DamagedFileTest, testing::ValuesIn(DamagedFiles),
                         [](const testing::TestParamInfo<DamagedFile>& caseInfo) { return std::string(caseInfo.param.name); });

struct ShippedSummary {
    const char* file;
    // A part of the output that must appear somewhere in it; the rest is not compared.
    const char* mentions;
};

// In the render states bit 0 is AlphaBlending, bit 1 DepthTesting, bit 2 DepthWriting and bit 3
// FaceCulling: 0x0E has bits 1, 2 and 3, and 0x0B has bits 0, 1 and 3. Three indices make a
// triangle, so 2880 give 960.
const ShippedSummary ShippedSummaries[] = {
    {"data/pyramid.msh", "16 vertices, 18 indices (6 triangles)"},
    {"data/pyramid.msh", "\n  extent 2 wide, 1.5 high, 2 deep (x -1 to 1, y 0 to 1.5, z -1 to 1)\n"},
    {"data/plane.msh", "vertex 0: position (-10, 0, -10)"},
    {"data/sphere.msh", "482 vertices, 2880 indices (960 triangles)"},
    {"data/Opaque.effect", "render states: 0x0E DepthTesting DepthWriting FaceCulling"},
    {"data/OpaqueSphere.effect", "vertex shader: data/Shaders/SphereVertex.glsl"},
    {"data/TransparentSphere.effect", "render states: 0x0B AlphaBlending DepthTesting FaceCulling"},
    {"data/OpaqueDefault.material", "g_Color: vec4 (1, 1, 1, 1)"},
    {"data/TransparentGreen.material", "effect: data/TransparentSphere.effect"},
    {"data/TransparentYellow.material", "g_Color: vec4 (1, 1, 0, 0.5)"},
    {"data/OpaqueRed.material", "shaders: each uniform is active in them, with as many components"},
    {"data/Opaque.effect", "shaders: compile and link, with the three transforms as mat4"},
};

class ShippedSummaryTest : public testing::TestWithParam<ShippedSummary> {};

TEST_P(ShippedSummaryTest, InspectTellsWhatTheFileHolds) {
    const CommandResult result = RunAssetBuilder("inspect " + Quoted(SourcePath(GetParam().file)));
    EXPECT_EQ(result.exitCode, ExitSuccess) << result.output;
    EXPECT_NE(result.output.find(GetParam().mentions), std::string::npos) << result.output;
}

// No name function is passed, so the cases are numbered. Several files stand in the table twice
// and could not serve as names, which must be unique.
INSTANTIATE_TEST_SUITE_P(Data, ShippedSummaryTest, testing::ValuesIn(ShippedSummaries));

// Takes the block by value, so the caller's bytes stay as they are.
ByteBlock WithTrailingBytes(ByteBlock bytes, size_t count) {
    bytes.insert(bytes.end(), count, 0xAB);
    return bytes;
}

// Calls the inspection directly with bytes from memory, so the path just names the image in the
// text and no file is written. A failed inspection fails the test, but the text is still returned
// for comparison.
std::string InspectInProcess(DataFileKind kind, const std::string& path, const ByteBlock& bytes) {
    std::ostringstream out;
    std::ostringstream problems;
    EXPECT_TRUE(InspectImage(kind, path, bytes.data(), bytes.size(), out, problems)) << problems.str();
    return out.str();
}

// What no shipped file shows: bits that no render state uses, value counts that stand for no
// uniform type, more records than are shown, and bytes after the end.
TEST(InspectImage, TellsWhatTheGameIgnores) {
    EffectSource effect;
    effect.vertexShaderPath = "v.glsl";
    effect.fragmentShaderPath = "f.glsl";
    // The low half, 5, sets bits 0 and 2, which are AlphaBlending and DepthWriting; the high half
    // sets bits 4 to 7, which no state uses. The file takes 7 + 7 bytes of paths with their NULs
    // and 1 of states, and 3 trailing bytes make 18.
    effect.renderStates = 0xF5;
    EXPECT_EQ(InspectInProcess(DataFileKind::Effect, "e.effect", WithTrailingBytes(EncodeEffect(effect), 3)),
              "e.effect: effect file, 18 bytes\n"
              "  vertex shader: v.glsl\n"
              "  fragment shader: f.glsl\n"
              "  render states: 0xF5 AlphaBlending DepthWriting (bits 4 to 7 are set and ignored)\n"
              "  3 bytes after the end, not used\n");

    MaterialSource material;
    material.effectPath = "e";
    // Each uniform has room for four values and a count of those in use, so a shows 1 and 2 but
    // not the two 7s. The size is 3 bytes for path, NUL and count, 3 records of 24, 6 for the
    // names and 2 trailing: 83.
    material.uniforms = {{"a", {1, 2, 7, 7}, 2, 0}, {"b", {1, 1, 1, 1}, 0, 0}, {"c", {1, 1, 1, 1}, 5, 0}};
    EXPECT_EQ(InspectInProcess(DataFileKind::Material, "m.material", WithTrailingBytes(EncodeMaterial(material), 2)),
              "m.material: material file, 83 bytes\n"
              "  effect: e\n"
              "  uniforms: 3\n"
              "  a: vec2 (1, 2)\n"
              "  b: value count 0, never set\n"
              "  c: value count 5, never set\n"
              "  2 bytes after the end, not used\n");

    MeshData mesh;
    // One vertex and one triangle more than the four of each that are shown. The size is 8 + 5
    // times 16 + 15 times 4 = 148, and the trailing byte makes 149.
    mesh.vertices.resize(5);
    // The fifth vertex gets values of its own, though the text expected below goes from vertex 3
    // straight to the count of those left out.
    mesh.vertices[4].x = 0.5f;
    mesh.vertices[4].red = 7;
    mesh.indices = {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 1, 1, 2, 3};
    const std::string shown = InspectInProcess(DataFileKind::Mesh, "x.msh", WithTrailingBytes(EncodeMesh(mesh), 1));
    // Two parts are searched for: the beginning, and the stretch from vertex 3 to the end. The 3
    // indices left out are the fifth triangle.
    for (const char* line : {"x.msh: mesh file, 149 bytes\n  5 vertices, 15 indices (5 triangles)\n",
                             "\n  vertex 3: position (0, 0, 0) colour (255, 255, 255, 255)\n  ... 1 more vertices\n"
                             "  indices: 0 1 2 | 0 2 3 | 0 3 4 | 0 4 1 ... 3 more\n  1 bytes after the end, not used\n"}) {
        EXPECT_NE(shown.find(line), std::string::npos) << line << " in\n" << shown;
    }
}

struct CommandLine {
    const char* arguments;
    int exitCode;
    const char* mentions;
};

// The last two rows set two failures apart: an unknown extension is a usage error, while a known
// one whose file cannot be opened is a problem.
const CommandLine CommandLines[] = {
    {"", ExitUsage, "usage: AssetBuilder build"},
    {"inspect", ExitUsage, "usage:"},
    {"inspect a.msh b.msh", ExitUsage, "usage:"},
    {"build Assets", ExitUsage, "usage:"},
    {"pack Assets data", ExitUsage, "usage:"},
    {"inspect notes.txt", ExitUsage, "notes.txt: not a mesh (.msh), effect (.effect) or material (.material) file"},
    {"inspect /nonexistent/missing.msh", ExitProblem, "/nonexistent/missing.msh: cannot open the file"},
};

class CommandLineTest : public testing::TestWithParam<CommandLine> {};

TEST_P(CommandLineTest, ExitCodeAndMessage) {
    const CommandResult result = RunAssetBuilder(GetParam().arguments);
    EXPECT_EQ(result.exitCode, GetParam().exitCode) << result.output;
    EXPECT_NE(result.output.find(GetParam().mentions), std::string::npos) << result.output;
}

INSTANTIATE_TEST_SUITE_P(Data, CommandLineTest, testing::ValuesIn(CommandLines));

// A copy of the game's directory, Assets/ beside data/ with its shaders, to build in.
std::string CopyGameDirectory() {
    // The tests below change sources and build into this copy, so the project's own directories
    // stay untouched.
    const std::string game = MakeScratchDirectory();
    std::filesystem::copy(SourcePath("Assets"), game + "/Assets", std::filesystem::copy_options::recursive);
    std::filesystem::copy(SourcePath("data"), game + "/data", std::filesystem::copy_options::recursive);
    return game;
}

void WriteText(const std::string& path, const std::string& text) {
    // Copies the characters as bytes, one for one, so an empty text gives an empty file.
    WriteFileOrFail(path, ByteBlock(text.begin(), text.end()));
}

TEST(BuildCommand, ABrokenSourceIsNamedWithItsLineAndTheOthersAreStillBuilt) {
    const std::string game = CopyGameDirectory();
    WriteText(game + "/Assets/Materials/Broken.material.txt", "effect data/Opaque.effect\nuniform g_Color 1 one 0 1\n");
    // A new directory, apart from the copied data, so a file found in it can only come from this
    // build.
    const std::string data = game + "/built";
    const CommandResult result = RunAssetBuilder("build " + Quoted(game + "/Assets") + " " + Quoted(data));
    EXPECT_EQ(result.exitCode, ExitProblem);
    EXPECT_NE(result.output.find("Materials/Broken.material.txt:2: 'one' is not a number"), std::string::npos)
        << result.output;
    EXPECT_FALSE(std::filesystem::exists(data + "/Broken.material"));
    // A sound material must still be written even though the build as a whole fails.
    EXPECT_TRUE(std::filesystem::exists(data + "/OpaqueRed.material"));
}

// A model 100 times too large shows at once.
TEST(BuildCommand, EachMeshIsSummarisedWithItsExtent) {
    const std::string game = CopyGameDirectory();
    const CommandResult result = RunAssetBuilder("build " + Quoted(game + "/Assets") + " " + Quoted(game + "/built"));
    EXPECT_EQ(result.exitCode, ExitSuccess) << result.output;
    // The plane's 96 bytes are 8 + 4 vertices of 16 + 6 indices of 4, and its width is the
    // distance from -10 to 10.
    EXPECT_NE(result.output.find("wrote " + game +
                                 "/built/plane.msh: 96 bytes, 4 vertices, 2 triangles, extent 20 wide, 0 high, "
                                 "20 deep (x -10 to 10, y 0 to 0, z -10 to 10) (from " +
                                 game + "/Assets/Meshes/plane.obj)\n"),
              std::string::npos)
        << result.output;
}

// What a change of the sources did shows: only the files whose bytes change are written and
// named, and the others keep their times, as make and the game's start script see them.
TEST(BuildCommand, OnlyTheFilesThatChangeAreWrittenAndNamed) {
    const std::string game = CopyGameDirectory();
    const std::string build = "build " + Quoted(game + "/Assets") + " " + Quoted(game + "/built");
    // The first build fills the directory, so that the second has files to compare with.
    ASSERT_EQ(RunAssetBuilder(build).exitCode, ExitSuccess);
    // A whole day back, so that a file written again shows a different time even where file times
    // are coarse.
    const auto past = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24);
    std::vector<std::filesystem::path> outputs;
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(game + "/built")) {
        std::filesystem::last_write_time(entry.path(), past);
        outputs.push_back(entry.path());
    }
    // Replaces one material by another valid one with a different colour, so that one output
    // should change.
    WriteText(game + "/Assets/Materials/OpaqueRed.material.txt",
              "effect data/OpaqueSphere.effect\nuniform g_Color 0.5 0 0 1\n");
    const CommandResult result = RunAssetBuilder(build);
    EXPECT_EQ(result.exitCode, ExitSuccess) << result.output;
    const std::string changed = game + "/built/OpaqueRed.material";
    // The whole output is compared, so a warning or a second written file would fail the case. The
    // 58 bytes are 24 of path, 2 for NUL and count, a 24-byte record and 8 for g_Color with its
    // NUL.
    EXPECT_EQ(result.output, "wrote " + changed + ": 58 bytes, effect data/OpaqueSphere.effect, 1 uniform (from " +
                                 game + "/Assets/Materials/OpaqueRed.material.txt)\n1 file changed, 10 unchanged\n");
    for (const std::filesystem::path& output : outputs) {
        // Compares two booleans: a file must keep its old time exactly when it is not the changed
        // one.
        EXPECT_EQ(std::filesystem::last_write_time(output) == past, output != changed) << output;
    }
}

// Each passed over without a word before: the build still succeeds, and says why.
TEST(BuildCommand, FilesThatBuildNothingAreWarnedAboutByName) {
    const std::string game = CopyGameDirectory();
    const std::string meshes = game + "/Assets/Meshes/";
    // A model with its extension in capitals, which the builder passes over with a hint to rename
    // it.
    std::filesystem::copy(SourcePath("Tests/Data/Models/moved-triangle.glb"), meshes + "Pyramid.GLB");
    // An empty file is enough here and below, since the warnings expected speak of the names.
    WriteText(meshes + "pyramid.blend", "");
    WriteText(meshes + "notes.txt", "");
    WriteText(meshes + "pyramid.import.txt", "default-colour 1 1 1\n");  // read with the model
    WriteText(game + "/Assets/Materials/Red.Material.txt", "");
    // This case builds into the copied data directory, so these two stand among the outputs as
    // leftovers: a mesh without a source and a partly written file.
    WriteText(game + "/data/cube.msh", "");
    WriteText(game + "/data/sphere.msh.partial", "");
    const CommandResult result = RunAssetBuilder("build " + Quoted(game + "/Assets") + " " + Quoted(game + "/data"));
    EXPECT_EQ(result.exitCode, ExitSuccess) << result.output;
    const std::string unknown = ": warning: not a kind of source that the builder reads (.obj, .gltf, .glb, .fbx, "
                                ".dae, .ply, .sphere); nothing is built from it\n";
    const std::string warnings[] = {
        meshes + "Pyramid.GLB: warning: the builder reads .glb in lower case only; rename the file to build it\n",
        meshes + "notes.txt" + unknown,
        meshes + "pyramid.blend" + unknown,
        game + "/Assets/Materials/Red.Material.txt: warning: the builder reads .material.txt in lower case only; "
               "rename the file to build it\n",
        game + "/data/cube.msh: warning: no source in the assets makes this file any more, but the game still "
               "loads it; remove it, or bring back its source\n",
        game + "/data/sphere.msh.partial: warning: part of a file, left by a build that was cut short; remove it\n",
    };
    // Each warning is searched for separately, so their order and the lines for the built files do
    // not matter.
    for (const std::string& warning : warnings) {
        EXPECT_NE(result.output.find(warning), std::string::npos) << warning << "in:\n" << result.output;
    }
    // The import settings belong to pyramid.obj's build and must not be warned about as an unknown
    // kind of source.
    EXPECT_EQ(result.output.find("import.txt: warning"), std::string::npos) << result.output;
}

// An image that a model's material uses is read with the model: the build names it in the
// mesh's line, and does not warn about it as a file it passes over.
TEST(BuildCommand, AnImageThatAModelUsesIsNamedAndNotWarnedAbout) {
    const std::string game = CopyGameDirectory();
    const std::string meshes = game + "/Assets/Meshes/";
    // One triangle whose three corners share a single texture coordinate. Its file takes 8 + 3
    // times 16 + 3 times 4 = 68 bytes.
    WriteText(meshes + "tile.obj",
              "mtllib tile.mtl\no Tile\nv 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0.25 0.75\nusemtl Tile\n"
              "f 1/1 2/1 3/1\n");
    // This line ties the image to the model: the .obj names the .mtl, and the .mtl names tile.png.
    WriteText(meshes + "tile.mtl", "newmtl Tile\nmap_Kd tile.png\n");
    WriteFileOrFail(meshes + "tile.png", QuadPng());
    // The same image under a name that no material uses, to show that the use and not the contents
    // decides about the warning.
    WriteFileOrFail(meshes + "spare.png", QuadPng());
    const CommandResult result = RunAssetBuilder("build " + Quoted(game + "/Assets") + " " + Quoted(game + "/built"));
    EXPECT_EQ(result.exitCode, ExitSuccess) << result.output;
    // The text searched for stops before the source's path, which depends on the scratch
    // directory.
    EXPECT_NE(result.output.find("/built/tile.msh: 68 bytes, 3 vertices, 1 triangles, extent 1 wide, 1 high, 0 deep "
                                 "(x 0 to 1, y 0 to 1, z 0 to 0); mesh 'Tile' has the colours of the image "
                                 "'tile.png' at its corners (from "),
              std::string::npos)
        << result.output;
    EXPECT_EQ(result.output.find("tile.png: warning"), std::string::npos) << result.output;
    EXPECT_NE(result.output.find("spare.png: warning: not a kind of source"), std::string::npos) << result.output;
}

// One fault seen from both sides: the build reads the source text and can give a line, while
// inspect reads the binary, which has no lines, and gives the uniform's number.
struct FaultyMaterial {
    const char* file;  // in Tests/Data/Materials
    const char* buildProblem;
    const char* inspectProblem;
};

const FaultyMaterial FaultyMaterials[] = {
    {"MisspeltUniform", ":4: the shaders have no active uniform g_Colour (misspelt, or never used by them)",
     ": uniform 1: the shaders have no active uniform g_Colour (misspelt, or never used by them)"},
    {"ColourOfThreeValues", ":4: g_Color is declared vec4 in the shaders, which takes 4 values, but the material gives 3",
     ": uniform 1: g_Color is declared vec4 in the shaders, which takes 4 values, but the material gives 3"},
};

class FaultyMaterialTest : public testing::TestWithParam<FaultyMaterial> {};

// Checked against the game's own shaders, whatever they are now.
TEST_P(FaultyMaterialTest, FailsTheBuildNamingItsLineAndInspectNamingTheUniform) {
    const std::string game = CopyGameDirectory();
    const std::string source = game + "/Assets/Materials/" + GetParam().file + ".material.txt";
    // Added to the sources that build without fault, so the failure must come from this material.
    std::filesystem::copy(SourcePath("Tests/Data/Materials/" + std::string(GetParam().file) + ".material.txt"), source);
    const CommandResult build = RunAssetBuilder("build " + Quoted(game + "/Assets") + " " + Quoted(game + "/built"));
    EXPECT_EQ(build.exitCode, ExitProblem);
    EXPECT_NE(build.output.find(source + GetParam().buildProblem + "\n"), std::string::npos) << build.output;
    // The faulty material must not be written, while the others still are.
    EXPECT_FALSE(std::filesystem::exists(game + "/built/" + GetParam().file + ".material"));
    EXPECT_TRUE(std::filesystem::exists(game + "/built/OpaqueRed.material"));

    std::string text;
    std::string error;
    MaterialSource material;
    // Parsing succeeds, because the fault is not in the syntax and shows only against the shaders.
    ASSERT_TRUE(ReadTextFile(source, text, error) && ParseMaterialSource(text, source, material, error)) << error;
    const std::string binary = game + "/data/" + GetParam().file + ".material";
    // The build refuses to write this material, so the test encodes it itself to give inspect a
    // file with the fault. It goes into the copied data directory, beside the effects and shaders
    // it is checked against.
    WriteFileOrFail(binary, EncodeMaterial(material));
    const CommandResult inspect = RunAssetBuilder("inspect " + Quoted(binary));
    EXPECT_EQ(inspect.exitCode, ExitProblem);
    EXPECT_NE(inspect.output.find(binary + GetParam().inspectProblem + "\n"), std::string::npos) << inspect.output;
}

INSTANTIATE_TEST_SUITE_P(Data, FaultyMaterialTest, testing::ValuesIn(FaultyMaterials),
                         [](const testing::TestParamInfo<FaultyMaterial>& caseInfo) { return std::string(caseInfo.param.file); });

TEST(BuildCommand, TwoRunsWriteTheSameBytes) {
    const std::string scratch = MakeScratchDirectory();
    std::ostringstream out;
    std::ostringstream problems;
    // Called directly and into two directories, so the second build cannot find the first one's
    // files and leave them as they are.
    ASSERT_TRUE(BuildAllAssets(SourcePath("Assets"), scratch + "/first", out, problems)) << problems.str();
    ASSERT_TRUE(BuildAllAssets(SourcePath("Assets"), scratch + "/second", out, problems)) << problems.str();
    size_t compared = 0;
    for (const auto& entry : std::filesystem::directory_iterator(scratch + "/first")) {
        const std::string name = entry.path().filename().string();
        EXPECT_EQ(ReadFileOrFail(entry.path().string()), ReadFileOrFail(scratch + "/second/" + name)) << name;
        ++compared;
    }
    // Without the count, an empty first directory would pass, since the loop would compare
    // nothing. The number has to change whenever an asset is added or removed, as does the 1
    // changed and 10 unchanged above.
    EXPECT_EQ(compared, 11u);
}

}  // namespace
