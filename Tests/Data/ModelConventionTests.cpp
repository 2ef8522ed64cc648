// Each format's own way of saying which way is up and how long its unit is, honoured once:
// the small hand-written models of Models/ come out in the game's axes (x right, y up, z
// towards the viewer) and in metres, and colours that a format holds as linear light come
// out as the sRGB bytes that show them.
#include "DataTestSupport.h"
#include "ModelImport.h"
#include "Files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct ConventionCase {
    const char* file;  // in Tests/Data/Models
    Point low;
    Point high;
    Point front;  // the direction the first triangle faces
};

const ConventionCase ConventionCases[] = {
    // z up, -y towards the viewer, a unit of 1 cm: turned and scaled to metres.
    {"fbx-flag-z-up-centimetres.fbx", {0, 0, 0}, {1, 2, 0}, {0, 0, 1}},
    // up_axis Z_UP, unit 0.01 metre: the same flag.
    {"collada-flag-z-up-centimetres.dae", {0, 0, 0}, {1, 2, 0}, {0, 0, 1}},
    // y up and a unit of 100 cm, the game's own: taken as it stands.
    {"green-quad.fbx", {-1, 0, -1}, {1, 0, 1}, {0, 1, 0}},
    // glTF is y up in metres, as the game: only its node's mirror and lift apply.
    {"moved-triangle.glb", {-1, 2, 0}, {1, 3, 0}, {0, 0, 1}},
    // OBJ and PLY say nothing of axes or units: taken as they stand.
    {"quad-cube.obj", {-1, -1, -1}, {1, 1, 1}, {0, 1, 0}},
    {"corner-colours.ply", {-1, 0, -1}, {1, 0, 1}, {0, 1, 0}},
};

class ModelConventionTest : public testing::TestWithParam<ConventionCase> {};

TEST_P(ModelConventionTest, ComesOutInTheGamesAxesAndMetres) {
    const ConventionCase& c = GetParam();
    MeshData mesh;
    std::vector<std::string> warnings;
    std::string error;
    ASSERT_TRUE(ImportModel(SourcePath("Tests/Data/Models/") + c.file, mesh, warnings, error)) << error;
    const MeshExtent extent = FindExtent(mesh);
    const double low[] = {c.low.x, c.low.y, c.low.z};
    const double high[] = {c.high.x, c.high.y, c.high.z};
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_NEAR(extent.low[axis], low[axis], 1e-5) << "axis " << axis;
        EXPECT_NEAR(extent.high[axis], high[axis], 1e-5) << "axis " << axis;
    }
    const Point normal = FaceNormal(mesh, 0);
    EXPECT_NEAR(Dot(normal, c.front) / Length(normal), 1.0, 1e-5)
        << "faces (" << normal.x << ", " << normal.y << ", " << normal.z << ")";
}

INSTANTIATE_TEST_SUITE_P(Models, ModelConventionTest, testing::ValuesIn(ConventionCases),
                         [](const testing::TestParamInfo<ConventionCase>& caseInfo) {
                             return FileNameAsTestName(caseInfo.param.file);
                         });

// The flag of Models/ with one of its axis settings changed, written beside the test.
std::string WriteFlagWithSetting(const std::string& setting, const std::string& changed) {
    std::string text;
    std::string error;
    EXPECT_TRUE(ReadTextFile(SourcePath("Tests/Data/Models/fbx-flag-z-up-centimetres.fbx"), text, error)) << error;
    const size_t at = text.find(setting);
    EXPECT_NE(at, std::string::npos) << setting;
    if (at != std::string::npos) {
        text.replace(at, setting.size(), changed);
    }
    const std::string path = MakeScratchDirectory() + "/flag.fbx";
    WriteFileOrFail(path, ByteBlock(text.begin(), text.end()));
    return path;
}

// A file whose axes name one axis twice would fold the model flat.
TEST(FbxAxes, TwoSettingsNamingOneAxisAreRefused) {
    const std::string path = WriteFlagWithSetting("\"FrontAxis\", \"int\", \"Integer\", \"\",1",
                                                  "\"FrontAxis\", \"int\", \"Integer\", \"\",2");
    MeshData mesh;
    std::vector<std::string> warnings;
    std::string error;
    EXPECT_FALSE(ImportModel(path, mesh, warnings, error));
    EXPECT_EQ(error, path + ": the file's CoordAxis, UpAxis and FrontAxis are not three different axes, each with a "
                            "sign of 1 or -1");
}

// Right pointing along -x makes a left-handed set: the flag comes out mirrored, and its
// front still faces the viewer.
TEST(FbxAxes, AMirroringSetOfAxesKeepsTheFrontTowardsTheViewer) {
    const std::string path = WriteFlagWithSetting("\"CoordAxisSign\", \"int\", \"Integer\", \"\",1",
                                                  "\"CoordAxisSign\", \"int\", \"Integer\", \"\",-1");
    MeshData mesh;
    std::vector<std::string> warnings;
    std::string error;
    ASSERT_TRUE(ImportModel(path, mesh, warnings, error)) << error;
    const MeshExtent extent = FindExtent(mesh);
    EXPECT_NEAR(extent.low[0], -1.0, 1e-5);
    EXPECT_NEAR(extent.high[0], 0.0, 1e-5);
    EXPECT_GT(FaceNormal(mesh, 0).z, 0.0);
}

struct LinearColour {
    float linear;
    int shown;  // the sRGB byte
};

// Blender's picker shows #E89540 for the linear values it writes, and sRGB mid grey (128)
// is linear 0.2159.
const LinearColour LinearColours[] = {
    {0.0f, 0}, {0.0003f, 1}, {0.0031308f, 10}, {0.2158605f, 128}, {0.5f, 188},
    {0.8069522f, 232}, {0.3005438f, 149}, {0.0512695f, 64}, {1.0f, 255},
};

TEST(ColourSpace, ALinearComponentBecomesTheSrgbByteThatShowsIt) {
    for (const LinearColour& c : LinearColours) {
        EXPECT_EQ(LinearColourComponentToByte(c.linear), c.shown) << c.linear;
    }
}

// A material 40% opaque, as each format says so: the glass squares of Models/, and the same
// with one text changed. Its colour (1, 0.5, 0) is linear and shows as (255, 188, 0); its
// alpha is coverage, never converted: 0.4 is 102, whatever the format.
struct TransparencyCase {
    const char* name;
    const char* model;    // in Models/
    const char* altered;  // the file whose text changes, the model or its library; null for none
    const char* text;
    const char* replacement;
};

const char* const BlenderFbxTransparency = "P: \"TransparentColor\", \"Color\", \"\", \"A\",1,0.5,0\n"
                                           "\t\t\tP: \"TransparencyFactor\", \"Number\", \"\", \"A\",0.6\n"
                                           "\t\t\tP: \"Opacity\", \"Number\", \"\", \"A\",0.4";
const char* const BlenderColladaTransparency = "<transparent opaque=\"A_ONE\"><color sid=\"alpha\">0 0 0 0.4</color>"
                                               "</transparent>";

const TransparencyCase TransparencyCases[] = {
    {"MtlDissolve", "glass-obj.obj", nullptr, nullptr, nullptr},
    {"MtlTransparency", "glass-obj.obj", "glass-obj.mtl", "d 0.4", "Tr 0.6"},
    {"MtlDissolveOverTransparency", "glass-obj.obj", "glass-obj.mtl", "d 0.4", "Tr 0.9\nd 0.4\nTr 0.1"},
    {"FbxOpacity", "glass-fbx.fbx", nullptr, nullptr, nullptr},
    {"FbxTransparencyFactorAlone", "glass-fbx.fbx", "glass-fbx.fbx", BlenderFbxTransparency,
     "P: \"TransparencyFactor\", \"Number\", \"\", \"A\",0.6"},
    // The transparency is the colour's luminance times the factor.
    {"FbxTransparentColourAndFactor", "glass-fbx.fbx", "glass-fbx.fbx", BlenderFbxTransparency,
     "P: \"TransparentColor\", \"Color\", \"\", \"A\",1,1,1\n\t\t\tP: \"TransparencyFactor\", \"Number\", \"\", "
     "\"A\",0.6"},
    {"ColladaAlphaOne", "glass-dae.dae", nullptr, nullptr, nullptr},
    {"ColladaAlphaOneTimesTransparency", "glass-dae.dae", "glass-dae.dae", BlenderColladaTransparency,
     "<transparent opaque=\"A_ONE\"><color>0 0 0 0.8</color></transparent><transparency><float>0.5</float>"
     "</transparency>"},
    {"ColladaAlphaZero", "glass-dae.dae", "glass-dae.dae", BlenderColladaTransparency,
     "<transparent opaque=\"A_ZERO\"><color>0 0 0 0.6</color></transparent>"},
    {"ColladaRgbZero", "glass-dae.dae", "glass-dae.dae", BlenderColladaTransparency,
     "<transparent opaque=\"RGB_ZERO\"><color>0.6 0.6 0.6 1</color></transparent>"},
    {"ColladaTransparencyAlone", "glass-dae.dae", "glass-dae.dae", BlenderColladaTransparency,
     "<transparency><float>0.4</float></transparency>"},
    {"GltfBaseColour", "glass-gltf.gltf", nullptr, nullptr, nullptr},
};

class TransparencyTest : public testing::TestWithParam<TransparencyCase> {};

TEST_P(TransparencyTest, AMaterialsOpacityBecomesTheAlphaByteAsItStands) {
    const TransparencyCase& c = GetParam();
    const std::string models = MakeScratchDirectory() + "/Models";
    std::filesystem::copy(SourcePath("Tests/Data/Models"), models);
    if (c.altered) {
        std::string text;
        std::string error;
        ASSERT_TRUE(ReadTextFile(models + "/" + c.altered, text, error)) << error;
        const size_t at = text.find(c.text);
        ASSERT_NE(at, std::string::npos) << c.text;
        text.replace(at, std::string(c.text).size(), c.replacement);
        WriteFileOrFail(models + "/" + c.altered, ByteBlock(text.begin(), text.end()));
    }
    MeshData mesh;
    std::vector<std::string> warnings;
    std::string error;
    ASSERT_TRUE(ImportModel(models + "/" + c.model, mesh, warnings, error)) << error;
    EXPECT_TRUE(warnings.empty());
    ASSERT_EQ(mesh.vertices.size(), 4u);
    for (const MeshVertex& v : mesh.vertices) {
        const int channels[] = {v.red, v.green, v.blue, v.alpha};
        const int expected[] = {255, 188, 0, 102};
        for (int i = 0; i < 4; ++i) {
            EXPECT_LE(std::abs(channels[i] - expected[i]), 1) << "channel " << i << " is " << channels[i];
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, TransparencyTest, testing::ValuesIn(TransparencyCases),
                         [](const testing::TestParamInfo<TransparencyCase>& caseInfo) {
                             return std::string(caseInfo.param.name);
                         });

struct PlacedColour {
    Point position;
    int colour[3];
};

// Only the second object is painted: each of its vertices keeps the colour of its own "v"
// line, found by the vertex's number in the whole file, and the first object's vertices,
// which have no colour, take the default colour.
TEST(ObjColours, LandOnTheirVerticesWhenOnlySomeObjectsArePainted) {
    const PlacedColour expected[] = {
        {{-2, 0, 1}, {128, 128, 128}}, {{-1, 0, 1}, {128, 128, 128}}, {{-1, 0, 0}, {128, 128, 128}},
        {{0, 0, 1}, {255, 0, 0}},      {{1, 0, 1}, {0, 255, 0}},      {{1, 0, 0}, {0, 0, 255}},
        {{0, 0, 0}, {255, 255, 0}},
    };
    MeshData mesh;
    std::vector<std::string> warnings;
    std::string error;
    ASSERT_TRUE(ImportModel(SourcePath("Tests/Data/Models/painted-and-plain.obj"), mesh, warnings, error)) << error;
    ASSERT_EQ(mesh.vertices.size(), std::size(expected));
    for (const MeshVertex& v : mesh.vertices) {
        const PlacedColour* found = nullptr;
        for (const PlacedColour& placed : expected) {
            found = Length(Subtract(PositionOf(v), placed.position)) < 1e-6 ? &placed : found;
        }
        ASSERT_NE(found, nullptr) << "a vertex at (" << v.x << ", " << v.y << ", " << v.z << ")";
        EXPECT_EQ((std::vector<int>{v.red, v.green, v.blue}),
                  (std::vector<int>{found->colour[0], found->colour[1], found->colour[2]}))
            << "the vertex at (" << v.x << ", " << v.y << ", " << v.z << ")";
    }
}

}  // namespace
