// The readable sources: how they are parsed, what their mistakes are called, and the exact
// bytes they become; and the shipped files naming only files that exist.
#include "DataTestSupport.h"
#include "ObjImport.h"
#include "SphereGenerator.h"
#include "TextAssets.h"

#include "Graphics/DataFormats.h"
#include "Graphics/Effect.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using Parser = bool (*)(const std::string& text, const std::string& path, std::string& error);

bool ParseEffect(const std::string& text, const std::string& path, std::string& error) {
    EffectSource effect;
    return ParseEffectSource(text, path, effect, error);
}

bool ParseMaterial(const std::string& text, const std::string& path, std::string& error) {
    MaterialSource material;
    return ParseMaterialSource(text, path, material, error);
}

bool ParseSphere(const std::string& text, const std::string& path, std::string& error) {
    SphereParameters sphere;
    return ParseSphereSource(text, path, sphere, error);
}

struct BadSource {
    const char* name;
    Parser parse;
    const char* text;
    const char* expectedError;
};

const BadSource BadSources[] = {
    {"EffectWithoutStates", ParseEffect, "vertex a\nfragment b\n", "S: the 'states' line is missing"},
    {"EffectUnknownState", ParseEffect, "vertex a\nfragment b\nstates DepthTesting Blending\n",
     "S:3: unknown render state 'Blending' (known: AlphaBlending, DepthTesting, DepthWriting, FaceCulling)"},
    {"EffectStateTwice", ParseEffect, "vertex a\nfragment b\nstates FaceCulling FaceCulling\n",
     "S:3: render state 'FaceCulling' is named twice"},
    {"EffectSecondVertex", ParseEffect, "vertex a\n\nvertex b\n", "S:3: 'vertex' is given a second time"},
    {"EffectUnknownKeyword", ParseEffect, "# comment\nshader a\n",
     "S:2: unknown keyword 'shader' (an effect has vertex, fragment and states)"},
    {"MaterialFiveValues", ParseMaterial, "effect e\nuniform g_Color 1 0 0 1 1\n",
     "S:2: 'uniform' takes a name and one to four values"},
    {"MaterialNoValue", ParseMaterial, "effect e\nuniform g_Color\n", "S:2: 'uniform' takes a name and one to four values"},
    {"MaterialNotANumber", ParseMaterial, "effect e\nuniform g_Color 1 O 0\n", "S:2: 'O' is not a number"},
    {"MaterialInfinity", ParseMaterial, "effect e\nuniform g_Color inf\n", "S:2: 'inf' is not a number"},
    {"MaterialWithoutEffect", ParseMaterial, "uniform g_Color 1\n", "S: the 'effect' line is missing"},
    {"MaterialPathWithBlank", ParseMaterial, "effect data/My Effect.effect\n",
     "S:1: 'effect' takes one path, without blanks"},
    {"SphereTwoSegments", ParseSphere, "radius 1\nsegments 2\nrings 4\ncolour 1 1 1\n",
     "S:2: 'segments' takes one whole number from 3 to 1024"},
    {"SphereOneRing", ParseSphere, "radius 1\nsegments 8\nrings 1\ncolour 1 1 1\n",
     "S:3: 'rings' takes one whole number from 2 to 1024"},
    {"SphereNegativeRadius", ParseSphere, "radius -1\n", "S:1: 'radius' takes one number above 0"},
    {"SphereColourAboveOne", ParseSphere, "colour 1 2 1\n", "S:1: 'colour' takes three or four numbers from 0 to 1"},
    {"SphereWithoutRings", ParseSphere, "radius 1\nsegments 8\ncolour 1 1 1\n", "S: the 'rings' line is missing"},
};

class BadSourceTest : public testing::TestWithParam<BadSource> {};

TEST_P(BadSourceTest, IsRefusedNamingTheFileAndLine) {
    std::string error;
    EXPECT_FALSE(GetParam().parse(GetParam().text, "S", error));
    EXPECT_EQ(error, GetParam().expectedError);
}

INSTANTIATE_TEST_SUITE_P(Data, BadSourceTest, testing::ValuesIn(BadSources),
                         [](const testing::TestParamInfo<BadSource>& caseInfo) { return std::string(caseInfo.param.name); });

TEST(EffectSource, StatesBecomeTheirBitsAndTheFileIsPathsThenFlags) {
    EffectSource effect;
    std::string error;
    ASSERT_TRUE(ParseEffectSource("vertex v.glsl # the vertex shader\nfragment f.glsl\n"
                                  "states FaceCulling AlphaBlending DepthWriting DepthTesting\n",
                                  "S", effect, error))
        << error;
    EXPECT_EQ(effect.renderStates, 0x0F);
    const ByteBlock expected = {'v', '.', 'g', 'l', 's', 'l', 0, 'f', '.', 'g', 'l', 's', 'l', 0, 0x0F};
    EXPECT_EQ(EncodeEffect(effect), expected);

    ASSERT_TRUE(ParseEffectSource("vertex v\nfragment f\nstates\n", "S", effect, error)) << error;
    EXPECT_EQ(effect.renderStates, 0x00);
}

TEST(EffectSource, StateNamesAreTheGamesBits) {
    EXPECT_STREQ(RenderStateNames[0].name, "AlphaBlending");
    EXPECT_EQ(RenderStateNames[0].mask, RenderState::AlphaBlending);
    EXPECT_STREQ(RenderStateNames[1].name, "DepthTesting");
    EXPECT_EQ(RenderStateNames[1].mask, RenderState::DepthTesting);
    EXPECT_STREQ(RenderStateNames[2].name, "DepthWriting");
    EXPECT_EQ(RenderStateNames[2].mask, RenderState::DepthWriting);
    EXPECT_STREQ(RenderStateNames[3].name, "FaceCulling");
    EXPECT_EQ(RenderStateNames[3].mask, RenderState::FaceCulling);
    EXPECT_EQ(NameRenderStates(0x0E), "DepthTesting DepthWriting FaceCulling");
    EXPECT_EQ(NameRenderStates(0xF0), "none");
}

TEST(MaterialSource, ValuesAreLittleEndianRecordsFollowedByNames) {
    MaterialSource material;
    std::string error;
    ASSERT_TRUE(ParseMaterialSource("effect e\nuniform c 1 0.5 -2\nuniform s 1e-3\n", "S", material, error)) << error;
    ASSERT_EQ(material.uniforms.size(), 2u);
    EXPECT_EQ(material.uniforms[0].valueCount, 3);
    EXPECT_EQ(material.uniforms[1].valueCount, 1);
    EXPECT_EQ(material.uniforms[1].values[0], 0.001f);

    material.uniforms.pop_back();
    const ByteBlock expected = {
        'e', 0, 1,                                                   // path, uniform count
        0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x3F,              // 1, 0.5
        0x00, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x00, 0x00,              // -2, unused
        0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x03, 0x00, 0x00,              // location -1, value count 3
        'c', 0,                                                      // name
    };
    const ByteBlock bytes = EncodeMaterial(material);
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(FindMaterialImageProblem(bytes.data(), bytes.size()), "");
}

TEST(MeshEncoding, CountsThenVertexRecordsThenIndicesLittleEndian) {
    MeshData mesh;
    MeshVertex vertex;
    vertex.x = 1.0f;
    vertex.y = -2.0f;
    vertex.z = 0.5f;
    vertex.red = 1;
    vertex.green = 2;
    vertex.blue = 3;
    vertex.alpha = 4;
    mesh.vertices.push_back(vertex);
    mesh.indices = {0, 0, 0};
    const ByteBlock expected = {
        0x01, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00,              // V = 1, I = 3
        0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0xC0,              // x = 1, y = -2
        0x00, 0x00, 0x00, 0x3F, 0x01, 0x02, 0x03, 0x04,              // z = 0.5, colour
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    };
    EXPECT_EQ(EncodeMesh(mesh), expected);
}

struct ObjCase {
    const char* name;
    const char* text;
    bool imported;
    const char* expectedErrorAfterPath;  // for a refused file
};

const ObjCase ObjCases[] = {
    {"Triangle", "v 0 0 0 1 0 0\nv 1 0 0 0 1 0\nv 0 1 0 0 0 1\nf 1 2 3\n", true, ""},
    {"VertexWithoutColour", "v 0 0 0 1 0 0\nv 1 0 0\nv 0 1 0 0 0 1\nf 1 2 3\n", false,
     ": every vertex needs a colour, written \"v x y z red green blue\""},
    {"ColourAboveOne", "# a comment\nv 0 0 0 1 0 0\nv 1 0 0 0 1.5 0\nv 0 1 0 0 0 1\nf 1 2 3\n", false,
     ":3: a colour component of vertex 2 is outside 0 to 1"},
    {"NoFaces", "v 0 0 0 1 0 0\n", false, ": the mesh has no faces"},
};

class ObjImportTest : public testing::TestWithParam<ObjCase> {};

TEST_P(ObjImportTest, TakesColouredVerticesAndTriangles) {
    const std::string path = MakeScratchDirectory() + "/mesh.obj";
    const std::string text = GetParam().text;
    WriteFileOrFail(path, ByteBlock(text.begin(), text.end()));
    MeshData mesh;
    std::string error;
    ASSERT_EQ(ImportObjMesh(path, mesh, error), GetParam().imported) << error;
    if (!GetParam().imported) {
        EXPECT_EQ(error, path + GetParam().expectedErrorAfterPath);
        return;
    }
    ASSERT_EQ(mesh.vertices.size(), 3u);
    EXPECT_EQ(mesh.vertices[1].x, 1.0f);
    EXPECT_EQ(mesh.vertices[1].red, 0);
    EXPECT_EQ(mesh.vertices[1].green, 255);
    EXPECT_EQ(mesh.vertices[1].alpha, 255);
    EXPECT_EQ(mesh.indices, (std::vector<uint32_t>{0, 1, 2}));
}

INSTANTIATE_TEST_SUITE_P(Data, ObjImportTest, testing::ValuesIn(ObjCases),
                         [](const testing::TestParamInfo<ObjCase>& caseInfo) { return std::string(caseInfo.param.name); });

TEST(ObjImport, SplitsAQuadIntoTwoTrianglesKeepingItsWinding) {
    const std::string path = MakeScratchDirectory() + "/quad.obj";
    const std::string text = "v 0 0 0 1 1 1\nv 1 0 0 1 1 1\nv 1 1 0 1 1 1\nv 0 1 0 1 1 1\nf 1 2 3 4\n";
    WriteFileOrFail(path, ByteBlock(text.begin(), text.end()));
    MeshData mesh;
    std::string error;
    ASSERT_TRUE(ImportObjMesh(path, mesh, error)) << error;
    ASSERT_EQ(mesh.indices.size(), 6u);
    for (size_t triangle = 0; triangle < 2; ++triangle) {
        EXPECT_GT(FaceNormal(mesh, triangle).z, 0.0) << "triangle " << triangle;
    }
}

TEST(ObjImport, AFaceNamingAMissingVertexIsRefused) {
    const std::string path = MakeScratchDirectory() + "/mesh.obj";
    const std::string text = "v 0 0 0 1 1 1\nv 1 0 0 1 1 1\nv 0 1 0 1 1 1\nf 1 2 4\n";
    WriteFileOrFail(path, ByteBlock(text.begin(), text.end()));
    MeshData mesh;
    std::string error;
    EXPECT_FALSE(ImportObjMesh(path, mesh, error));
    EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << error;
}

// The game resolves these against its working directory, the repository's root.
std::string ReadPathAt(const ByteBlock& image, size_t& offset) {
    const std::string path(reinterpret_cast<const char*>(image.data() + offset));
    offset += path.size() + 1;
    return path;
}

void ExpectSourceFileExists(const std::string& path, const std::string& namedBy) {
    EXPECT_TRUE(std::filesystem::is_regular_file(SourcePath(path))) << namedBy << " names " << path;
}

TEST(ShippedData, EveryPathInsideNamesAShippedFile) {
    size_t materials = 0;
    size_t effects = 0;
    for (const auto& entry : std::filesystem::directory_iterator(SourcePath("data"))) {
        if (!entry.is_regular_file()) {
            continue;
        }
        const std::string path = entry.path().string();
        const ByteBlock image = ReadFileOrFail(path);
        size_t offset = 0;
        if (entry.path().extension() == ".material") {
            ASSERT_EQ(FindMaterialImageProblem(image.data(), image.size()), "") << path;
            ExpectSourceFileExists(ReadPathAt(image, offset), path);
            ++materials;
        } else if (entry.path().extension() == ".effect") {
            ASSERT_EQ(FindEffectImageProblem(image.data(), image.size()), "") << path;
            ExpectSourceFileExists(ReadPathAt(image, offset), path);
            ExpectSourceFileExists(ReadPathAt(image, offset), path);
            ++effects;
        }
    }
    EXPECT_EQ(materials, 5u);
    EXPECT_EQ(effects, 3u);
}

TEST(ShippedData, TheScenesFilesAreAllThere) {
    const char* const scenePaths[] = {
        "data/pyramid.msh",           "data/plane.msh",          "data/sphere.msh",
        "data/OpaqueDefault.material", "data/OpaqueRed.material", "data/OpaqueBlue.material",
        "data/TransparentGreen.material", "data/TransparentYellow.material",
    };
    for (const char* path : scenePaths) {
        ExpectSourceFileExists(path, "the scene");
    }
}

}  // namespace
