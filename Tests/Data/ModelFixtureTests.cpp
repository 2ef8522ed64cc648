// Models as exporters write them, one small hand-written file of each format in Models/,
// built by the builder and drawn by the game's Mesh on the real graphics device: each gives
// its triangles, in the colours that its vertices, material or default colour name, with
// their fronts facing the viewer.
#include "Build.h"
#include "DataTestSupport.h"

#include "Graphics/Mesh.h"
#include "Graphics/OpenGlExtensions.h"
#include "Graphics/ShaderProgram.h"
#include "RenderAssets/RenderAssetTest.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// The model seen along one axis, the probe point at the window's centre and one unit to
// each side of the window; the front of a face drawn is towards the viewer.
const char* const ProbeVertexShader =
    "#version 330\n"
    "layout(location = 0) in vec3 position;\n"
    "layout(location = 1) in vec4 colour;\n"
    "uniform vec4 probe;  // the point, and w 1 to look down from above, 0 from the front\n"
    "out vec4 vertexColour;\n"
    "void main() {\n"
    "    vec3 p = position - probe.xyz;\n"
    "    gl_Position = vec4(p.x, probe.w > 0.5 ? -p.z : p.y, 0.0, 1.0);\n"
    "    vertexColour = colour;\n"
    "}\n";

enum class View { FromAbove, FromTheFront };

struct ModelFixture {
    const char* file;
    uint32_t triangles;
    View view;
    float probe[3];
    std::array<int, 3> colour;  // at the probe
};

const ModelFixture ModelFixtures[] = {
    // The top face, of material Red (Kd 0.8 0 0, linear); the blue bottom is behind it.
    {"quad-cube.obj", 12, View::FromAbove, {0.0f, 0.0f, 0.0f}, {231, 0, 0}},
    // No material library: the default colour of lost-library.import.txt.
    {"lost-library.obj", 2, View::FromAbove, {0.0f, 0.0f, 0.0f}, {51, 102, 153}},
    // Near the red corner, 5% of the way to the blue one.
    {"coloured-square.gltf", 2, View::FromAbove, {-0.9f, 0.0f, 0.9f}, {242, 0, 13}},
    // Its node mirrors it and lifts it by 2; the front still faces +z. The material's base
    // colour, linear (1, 0.5, 0).
    {"moved-triangle.glb", 1, View::FromTheFront, {0.0f, 2.5f, 0.0f}, {255, 188, 0}},
    // Diffuse colour (0, 0.8, 0), linear.
    {"green-quad.fbx", 2, View::FromAbove, {0.0f, 0.0f, 0.0f}, {0, 231, 0}},
    // Written z up: the ridge comes out on y, the first face towards +z.
    {"yellow-tent.dae", 2, View::FromAbove, {0.0f, 0.0f, 0.5f}, {255, 255, 0}},
    // Mostly the blue corner, 5% each of the red and the green.
    {"corner-colours.ply", 2, View::FromAbove, {0.9f, 0.0f, -0.8f}, {13, 13, 230}},
};

constexpr int ColourTolerance = 2;

class ModelFixtureTest : public RenderAssetTest, public testing::WithParamInterface<ModelFixture> {
protected:
    // The fixtures as the Meshes/ of an assets directory, built into its data/.
    std::string BuildFixtures() {
        const std::string game = MakeScratchDirectory();
        fs::create_directories(game + "/Assets");
        fs::copy(SourcePath("Tests/Data/Models"), game + "/Assets/Meshes");
        std::ostringstream out;
        std::ostringstream problems;
        EXPECT_TRUE(BuildAllAssets(game + "/Assets", game + "/data", out, problems)) << problems.str();
        // The files that build nothing are named after the builds, which say what the models use.
        EXPECT_EQ(problems.str(), game + "/Assets/Meshes/lost-library.obj:3: warning: the material library "
                                         "lost-library.mtl is not beside the file; its materials give no colours\n" +
                                      game + "/Assets/Meshes/write-gltf.py: warning: not a kind of source that the "
                                             "builder reads (.obj, .gltf, .glb, .fbx, .dae, .ply, .sphere); nothing is "
                                             "built from it\n");
        return game + "/data";
    }

    GLuint BuildProbeProgram() {
        const std::string vertexShader = WriteFile("probe.vert", ProbeVertexShader);
        const std::string fragmentShader = WriteFile("probe.frag", PassThroughFragmentShader);
        GLuint program = 0;
        EXPECT_TRUE(BuildProgram(vertexShader.c_str(), fragmentShader.c_str(), program));
        return program;
    }
};

std::array<uint8_t, 4> DrawAndReadCentre(const Mesh& mesh, GLuint program, const ModelFixture& fixture) {
    const float probe[4] = {fixture.probe[0], fixture.probe[1], fixture.probe[2],
                            fixture.view == View::FromAbove ? 1.0f : 0.0f};
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    glUseProgram(program);
    glUniform4fv(glGetUniformLocation(program, "probe"), 1, probe);
    glBindVertexArray(mesh.GetVertexArrayId());
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(mesh.GetIndexCount()), GL_UNSIGNED_INT, nullptr);
    glBindVertexArray(0);
    glUseProgram(0);
    std::array<uint8_t, 4> pixel{};
    glReadPixels(400, 300, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
    return pixel;
}

TEST_P(ModelFixtureTest, BuildsIntoAMeshThatTheGameDraws) {
    const ModelFixture& fixture = GetParam();
    const std::string data = BuildFixtures();
    const std::string meshPath = data + "/" + fs::path(fixture.file).stem().string() + ".msh";
    Mesh mesh;
    ASSERT_TRUE(mesh.Create(mesh.ReadMeshFile(meshPath.c_str())));
    EXPECT_EQ(mesh.GetIndexCount(), 3 * fixture.triangles);

    const GLuint program = BuildProbeProgram();
    const std::array<uint8_t, 4> pixel = DrawAndReadCentre(mesh, program, fixture);
    for (int channel = 0; channel < 3; ++channel) {
        EXPECT_NEAR(pixel[channel], fixture.colour[channel], ColourTolerance) << "channel " << channel;
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    glDeleteProgram(program);
    mesh.Release();
}

INSTANTIATE_TEST_SUITE_P(Formats, ModelFixtureTest, testing::ValuesIn(ModelFixtures),
                         [](const testing::TestParamInfo<ModelFixture>& caseInfo) {
                             return FileNameAsTestName(caseInfo.param.file);
                         });

}  // namespace
