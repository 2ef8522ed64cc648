// The readable sources: how they are parsed, what their mistakes are called, and the exact
// bytes they become; and the shipped files naming only files that exist.
#include "DataTestSupport.h"
#include "MaterialCheck.h"
#include "ModelImport.h"
#include "SphereGenerator.h"
#include "TextAssets.h"
#include "Files.h"

#include "Graphics/DataFormats.h"
#include "Graphics/Effect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>

namespace {

using Parser = bool (*)(const std::string& text, const std::string& path, std::string& error);

// Fits ParseEffectSource to the Parser signature, so that one table can hold cases for three kinds
// of source. The parsed effect is dropped on return; what is left to check is the result and the
// error text.
bool ParseEffect(const std::string& text, const std::string& path, std::string& error) {
    EffectSource effect;
    return ParseEffectSource(text, path, effect, error);
}

// As ParseEffect, for materials: the error text is what the cases look at, so the parsed material
// goes no further than this function.
bool ParseMaterial(const std::string& text, const std::string& path, std::string& error) {
    MaterialSource material;
    return ParseMaterialSource(text, path, material, error);
}

// As ParseEffect, for spheres. The encoding test below also calls it directly, since a table row
// cannot carry text with NULs in it.
bool ParseSphere(const std::string& text, const std::string& path, std::string& error) {
    SphereParameters sphere;
    return ParseSphereSource(text, path, sphere, error);
}

// One source text with a mistake, and the whole error that it must give. The text is parsed under
// the path "S", so an expected error starts with "S:" and a line number, or with "S: " where the
// mistake belongs to no single line, such as a keyword that is missing.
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
    {"MaterialUniformTwice", ParseMaterial, "effect e\nuniform g_Color 1\n\nuniform g_Color 1 0 0 1\n",
     "S:4: uniform 'g_Color' is given a second time (first on line 2)"},
    // As Notepad saves "Unicode" and "Unicode big endian": the mark, then two bytes a letter.
    {"MaterialInUtf16", ParseMaterial, "\xFF\xFE" "e", "S: the text is UTF-16; save it as UTF-8"},
    {"EffectInUtf16BigEndian", ParseEffect, "\xFE\xFF", "S: the text is UTF-16; save it as UTF-8"},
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

// Has nothing of its own; it ties the row type to the test, which gets its row through GetParam().
class BadSourceTest : public testing::TestWithParam<BadSource> {};

// The error is compared whole, so a change of wording in a parser has to be made in the table too.
// The text becomes a std::string from a plain pointer and so ends at its first NUL, which is why
// the UTF-16 rows hold no NUL.
TEST_P(BadSourceTest, IsRefusedNamingTheFileAndLine) {
    std::string error;
    EXPECT_FALSE(GetParam().parse(GetParam().text, "S", error));
    EXPECT_EQ(error, GetParam().expectedError);
}

// The row's name becomes part of the test's name, so it has to be unique in the table and made of
// letters, digits or underscores, as GoogleTest demands.
INSTANTIATE_TEST_SUITE_P(Data, BadSourceTest, testing::ValuesIn(BadSources),
                         [](const testing::TestParamInfo<BadSource>& caseInfo) { return std::string(caseInfo.param.name); });

// UTF-16 without a mark shows by the NUL beside each ASCII letter.
TEST(SourceEncoding, Utf16WithoutAMarkIsRefusedAsSuch) {
    // The length is given because a string built from the bare literal would stop at the first NUL
    // and hold just "s". The six bytes are three letters, each followed by its NUL, as
    // little-endian UTF-16 has them.
    const std::string text("s\0p\0h\0", 6);
    std::string error;
    // The text is the start of no sphere keyword, yet the error has to speak of the encoding: the
    // check for UTF-16 must come before the keywords are looked at.
    EXPECT_FALSE(ParseSphere(text, "S", error));
    EXPECT_EQ(error, "S: the text is UTF-16; save it as UTF-8");
}

// Notepad begins a UTF-8 file with a byte-order mark; it is no part of the first keyword.
TEST(SourceEncoding, AUtf8ByteOrderMarkIsSkipped) {
    // About the least that each parser accepts: an effect needs its states line, though it may
    // name no state, a material needs just its effect, and a sphere needs its four lines. Nothing
    // but the mark can then make a parse fail.
    const struct {
        Parser parse;
        const char* text;
    } sources[] = {
        {ParseEffect, "vertex a\nfragment b\nstates\n"},
        {ParseMaterial, "effect e\n"},
        {ParseSphere, "radius 1\nsegments 8\nrings 4\ncolour 1 1 1\n"},
    };
    // If the mark were left in the text, the first keyword would begin with its three bytes and be
    // refused as unknown. The mark is made a std::string first, since two plain literals cannot be
    // joined with +.
    for (const auto& source : sources) {
        std::string error;
        EXPECT_TRUE(source.parse(std::string("\xEF\xBB\xBF") + source.text, "S", error)) << error;
    }
}

// The states are named out of bit order on purpose of the check: the flags are combined by value,
// 8 + 1 + 4 + 2 = 0x0F, whatever order the line has. The comment behind the first path must not
// become part of that path.
TEST(EffectSource, StatesBecomeTheirBitsAndTheFileIsPathsThenFlags) {
    EffectSource effect;
    std::string error;
    ASSERT_TRUE(ParseEffectSource("vertex v.glsl # the vertex shader\nfragment f.glsl\n"
                                  "states FaceCulling AlphaBlending DepthWriting DepthTesting\n",
                                  "S", effect, error))
        << error;
    EXPECT_EQ(effect.renderStates, 0x0F);
    // Two paths, each ended by a NUL, then one byte of flags. No lengths are stored, so the place
    // of the flags follows from where the second NUL is.
    const ByteBlock expected = {'v', '.', 'g', 'l', 's', 'l', 0, 'f', '.', 'g', 'l', 's', 'l', 0, 0x0F};
    EXPECT_EQ(EncodeEffect(effect), expected);

    // The same object is parsed into again while it still holds 0x0F. The result must be 0, so the
    // parser has to set the flags afresh and not add to those that it finds.
    ASSERT_TRUE(ParseEffectSource("vertex v\nfragment f\nstates\n", "S", effect, error)) << error;
    EXPECT_EQ(effect.renderStates, 0x00);
}

// Pins both the order of the table and its masks. The flags are stored in built files as a bare
// byte, so a changed mask would give existing files another meaning without any error.
TEST(EffectSource, StateNamesAreTheGamesBits) {
    EXPECT_STREQ(RenderStateNames[0].name, "AlphaBlending");
    EXPECT_EQ(RenderStateNames[0].mask, 0x01);
    EXPECT_STREQ(RenderStateNames[1].name, "DepthTesting");
    EXPECT_EQ(RenderStateNames[1].mask, 0x02);
    EXPECT_STREQ(RenderStateNames[2].name, "DepthWriting");
    EXPECT_EQ(RenderStateNames[2].mask, 0x04);
    EXPECT_STREQ(RenderStateNames[3].name, "FaceCulling");
    EXPECT_EQ(RenderStateNames[3].mask, 0x08);
    // 0x0E is 2 + 4 + 8, so AlphaBlending, bit 1, is left out, and the names come in the order of
    // the table, parted by blanks.
    EXPECT_EQ(NameRenderStates(0x0E), "DepthTesting DepthWriting FaceCulling");
    // The upper four bits have no names. They are passed over, so a byte with nothing but such
    // bits reads the same as one with no bits set.
    EXPECT_EQ(NameRenderStates(0xF0), "none");
}

// Parses two uniforms to see that each keeps its own number of values, then encodes one of them to
// check the record byte by byte.
TEST(MaterialSource, ValuesAreLittleEndianRecordsFollowedByNames) {
    MaterialSource material;
    std::string error;
    ASSERT_TRUE(ParseMaterialSource("effect e\nuniform c 1 0.5 -2\nuniform s 1e-3\n", "S", material, error)) << error;
    ASSERT_EQ(material.uniforms.size(), 2u);
    EXPECT_EQ(material.uniforms[0].valueCount, 3);
    EXPECT_EQ(material.uniforms[1].valueCount, 1);
    // An exact comparison is right here: 1e-3 has to become the float nearest to it, which is also
    // what the literal 0.001f is.
    EXPECT_EQ(material.uniforms[1].values[0], 0.001f);

    // Leaves one uniform, so that the expected image has a single record followed by a single
    // name.
    material.uniforms.pop_back();
    // The record takes 24 bytes whatever the number of values: room for four floats, with those
    // not given left zero, the location, and four bytes of which the second holds the count. Low
    // bytes come first, so 1.0, which is 0x3F800000, is written 00 00 80 3F. With the path, the
    // uniform count and the name the image has 2 + 1 + 24 + 2 = 29 bytes.
    const ByteBlock expected = {
        'e', 0, 1,                                                   // path, uniform count
        0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x3F,              // 1, 0.5
        0x00, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x00, 0x00,              // -2, unused
        0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x03, 0x00, 0x00,              // location -1, value count 3
        'c', 0,                                                      // name
    };
    const ByteBlock bytes = EncodeMaterial(material);
    EXPECT_EQ(bytes, expected);
    // The reader that the shipped files are checked with must accept what the encoder wrote; an
    // empty string is its answer for an image without faults.
    MaterialImageView view;
    EXPECT_EQ(ViewMaterialImage(bytes.data(), bytes.size(), view), "");
}

// One vertex with a different value in each field, so that two fields swapped or written in the
// wrong order show up. The image has 8 bytes of counts, 16 for the vertex and 12 for the three
// indices, 36 in all.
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
    // A triangle with one vertex three times covers no area, but it keeps every index in range
    // with a single vertex, and the encoder writes it as it is.
    mesh.indices = {0, 0, 0};
    const ByteBlock expected = {
        0x01, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00,              // V = 1, I = 3
        0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0xC0,              // x = 1, y = -2
        0x00, 0x00, 0x00, 0x3F, 0x01, 0x02, 0x03, 0x04,              // z = 0.5, colour
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    };
    EXPECT_EQ(EncodeMesh(mesh), expected);
}

// One OBJ text and what importing it gives. The error is held without the path of the file,
// because the scratch directory is not known until the test runs; an "@" in it marks where the
// directory is named again.
struct ObjCase {
    const char* name;
    const char* text;
    const char* expectedErrorAfterPath;  // "" for a file that is imported
};

const ObjCase ObjCases[] = {
    {"Triangle", "v 0 0 0 1 0 0\nv 1 0 0 0 1 0\nv 0 1 0 0 0 1\nf 1 2 3\n", ""},
    {"NotANumber", "v 0 0 0 1 0 0\nv 1 0 abc 0 1 0\nv 0 1 0 0 0 1\nf 1 2 3\n", ":2: 'abc' is not a number"},
    {"TwoCoordinates", "v 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", ":1: 'v' takes x y z, or x y z red green blue"},
    {"VertexWithoutColour", "o Tent\nv 0 0 0 1 0 0\nv 1 0 0\nv 0 1 0 0 0 1\nf 1 2 3\n",
     ":5: vertex 2 has no colour, but other vertices of object 'Tent' have one: give every vertex of an object a "
     "colour, or none"},
    {"ColourAboveOne", "# a comment\nv 0 0 0 1 0 0\nv 1 0 0 0 1.5 0\nv 0 1 0 0 0 1\nf 1 2 3\n",
     ":3: a colour component of vertex 2 is outside 0 to 1"},
    {"FaceNamesAMissingVertex", "v 0 0 0 1 1 1\nv 1 0 0 1 1 1\nv 0 1 0 1 1 1\nf 1 2 4\n",
     ":4: the corner '4' names vertex 4, but 3 are given before it"},
    {"FaceNamesAMissingNormal", "v 0 0 0 1 1 1\nv 1 0 0 1 1 1\nv 0 1 0 1 1 1\nvn 0 0 1\nf 1//1 2//2 3//1\n",
     ":5: the corner '2//2' names normal 2, but 1 are given before it"},
    {"CornerOfFourParts", "v 0 0 0 1 1 1\nv 1 0 0 1 1 1\nv 0 1 0 1 1 1\nf 1 2 3/1/1/1\n",
     ":4: '3/1/1/1' is not a face corner (vertex, vertex/texture, vertex//normal or vertex/texture/normal)"},
    {"FaceOfTwoCorners", "v 0 0 0 1 1 1\nv 1 0 0 1 1 1\nf 1 2\n", ":3: 'f' takes three or more corners"},
    {"Line", "v 0 0 0 1 1 1\nv 1 0 0 1 1 1\nv 0 1 0 1 1 1\nl 1 2\n",
     ":4: 'l' is a line or a point, which the game cannot draw"},
    // Corner 2 points inward, so the fan's first triangle (1 2 3) faces the other way.
    {"ConcaveQuad", "v 0 0 0 1 1 1\nv 1 1 0 1 1 1\nv 2 0 0 1 1 1\nv 1 3 0 1 1 1\nf 1 2 3 4\n",
     ": mesh 1, face 1: the polygon is not convex; let the exporter triangulate it"},
    {"NoColourAnywhere", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n",
     ": mesh 1 has no vertex colours and its material gives no colour; name one in @/mesh.import.txt "
     "as: default-colour red green blue"},
};

// Empty as BadSourceTest is; the type is there to carry the rows.
class ObjImportTest : public testing::TestWithParam<ObjCase> {};

// Puts the directory in place of the first "@" and leaves a text without one as it is. The text is
// taken by value, so the row's own string is not touched. A second "@" would stay in the text.
std::string WithDirectory(std::string text, const std::string& directory) {
    const size_t at = text.find('@');
    return at == std::string::npos ? text : text.replace(at, 1, directory);
}

// Runs both kinds of row: an empty expected error means that the import must succeed, and then the
// mesh is checked; otherwise the error is compared and the test ends there.
TEST_P(ObjImportTest, TakesColouredVerticesAndTrianglesOrNamesTheLine) {
    const std::string directory = MakeScratchDirectory();
    const std::string path = directory + "/mesh.obj";
    const std::string text = GetParam().text;
    WriteFileOrFail(path, ByteBlock(text.begin(), text.end()));
    MeshData mesh;
    std::vector<std::string> warnings;
    std::string error;
    const std::string expectedError = GetParam().expectedErrorAfterPath;
    // Compares two booleans, success and the wish for it. It is an ASSERT so that a row whose
    // import goes the wrong way does not go on to index into an empty mesh.
    ASSERT_EQ(ImportModel(path, mesh, warnings, error), expectedError.empty()) << error;
    EXPECT_TRUE(warnings.empty());
    if (!expectedError.empty()) {
        EXPECT_EQ(error, path + WithDirectory(expectedError, directory));
        return;
    }
    // These values are those of the row Triangle, the one row that is imported: its second vertex
    // is at x = 1 and green. Another row with an empty error would have to give the same values,
    // or be checked elsewhere. OBJ colours have no alpha, so it comes out as 255.
    ASSERT_EQ(mesh.vertices.size(), 3u);
    EXPECT_EQ(mesh.vertices[1].x, 1.0f);
    EXPECT_EQ(mesh.vertices[1].red, 0);
    EXPECT_EQ(mesh.vertices[1].green, 255);
    EXPECT_EQ(mesh.vertices[1].alpha, 255);
    EXPECT_EQ(mesh.indices, (std::vector<uint32_t>{0, 1, 2}));
}

INSTANTIATE_TEST_SUITE_P(Data, ObjImportTest, testing::ValuesIn(ObjCases),
                         [](const testing::TestParamInfo<ObjCase>& caseInfo) { return std::string(caseInfo.param.name); });

// Writes the text to the path and imports it, failing the test if that is refused. Any settings or
// material library must be in place beside the path before the call. The failure does not stop the
// caller, who gets the mesh as it stands, so its size should be asserted before it is indexed.
MeshData ImportText(const std::string& path, const std::string& text, std::vector<std::string>& warnings) {
    WriteFileOrFail(path, ByteBlock(text.begin(), text.end()));
    MeshData mesh;
    std::string error;
    EXPECT_TRUE(ImportModel(path, mesh, warnings, error)) << error;
    return mesh;
}

// A fan from the first corner, whatever way the corners are numbered.
TEST(ModelImport, SplitsAPolygonIntoAFanFromItsFirstCorner) {
    const std::string directory = MakeScratchDirectory();
    std::vector<std::string> warnings;
    // Negative numbers count back from the latest vertex: with four given, -4 is the first and -1
    // the fourth, so the face is the same as "f 1 2 3 4". The fan of four corners is 0 1 2 and 0 2
    // 3.
    const MeshData quad = ImportText(directory + "/quad.obj",
                                     "v 0 0 0 1 1 1\nv 1 0 0 1 1 1\nv 1 1 0 1 1 1\nv 0 1 0 1 1 1\nf -4 -3 -2 -1\n",
                                     warnings);
    EXPECT_EQ(quad.indices, (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));
    // Five corners give three triangles, which share the first corner and step along the others: 0
    // 1 2, 0 2 3, 0 3 4.
    const MeshData pentagon = ImportText(
        directory + "/pentagon.obj",
        "v 0 0 0 1 1 1\nv 2 0 0 1 1 1\nv 3 1 0 1 1 1\nv 1 2 0 1 1 1\nv -1 1 0 1 1 1\nf 1 2 3 4 5\n", warnings);
    EXPECT_EQ(pentagon.indices, (std::vector<uint32_t>{0, 1, 2, 0, 2, 3, 0, 3, 4}));
    // The corners run counter-clockwise seen from +z, so the normals must point to +z. A triangle
    // with two corners swapped would pass for the right shape but be culled when drawn.
    for (size_t triangle = 0; triangle < 3; ++triangle) {
        EXPECT_GT(FaceNormal(pentagon, triangle).z, 0.0) << "triangle " << triangle;
    }
}

// Records are shared by corners of the same position and colour, numbered by first use.
TEST(ModelImport, NumbersVerticesByTheirFirstUseAndSharesEqualOnes) {
    std::vector<std::string> warnings;
    // The first face uses vertices 3, 4 and 1, which become 0, 1 and 2. In the second, vertex 5
    // equals vertex 1 and so is 2 again, vertex 2 is new and becomes 3, and vertex 3 is 0: hence
    // the indices 0 1 2 2 3 0.
    const MeshData mesh = ImportText(MakeScratchDirectory() + "/mesh.obj",
                                     "v 0 0 0 1 0 0\nv 1 0 0 1 0 0\nv 1 1 0 1 0 0\nv 0 1 0 0 0 1\nv 0 0 0 1 0 0\n"
                                     "f 3 4 1\nf 5 2 3\n",
                                     warnings);
    ASSERT_EQ(mesh.vertices.size(), 4u) << "vertex 5 is vertex 1 again";
    EXPECT_EQ(mesh.vertices[0].x, 1.0f);
    EXPECT_EQ(mesh.vertices[0].y, 1.0f);
    EXPECT_EQ(mesh.vertices[1].blue, 255);
    EXPECT_EQ(mesh.indices, (std::vector<uint32_t>{0, 1, 2, 2, 3, 0}));
}

// Vertex colours win over the material; the material over the default.
TEST(ModelImport, ColoursComeFromTheVerticesElseTheMaterialElseTheDefault) {
    const std::string directory = MakeScratchDirectory();
    const std::string library = "newmtl Teal\nKd 0 0.5 0.5\n";
    WriteFileOrFail(directory + "/teal.mtl", ByteBlock(library.begin(), library.end()));
    // All three files get the default, though just one should use it: if the default won over
    // vertex colours or a material, the other two would come out magenta.
    const std::string settings = "default-colour 1 0 1 # magenta\n";
    for (const char* name : {"coloured", "material", "neither"}) {
        WriteFileOrFail(directory + "/" + name + ".import.txt", ByteBlock(settings.begin(), settings.end()));
    }
    const char* const triangle = "v 0 0 0%s\nv 1 0 0%s\nv 0 1 0%s\n%sf 1 2 3\n";
    // What is filled into the triangle, and the colour and warning that come of it. The name is
    // also that of the file, and so selects the settings written above.
    struct ColourCase {
        const char* name;
        const char* vertexColour;
        const char* material;
        uint8_t expected[4];
        const char* warning;  // after "PATH:", if any
    };
    // A library's Kd is linear and is converted to sRGB: 0.5 becomes about 0.735, which is 188 of
    // 255. The first row has a material as well as vertex colours, to show which of the two wins.
    const ColourCase cases[] = {
        {"coloured", " 1 1 0", "mtllib teal.mtl\nusemtl Teal\n", {255, 255, 0, 255}, nullptr},
        {"material", "", "mtllib teal.mtl\nusemtl Teal\n", {0, 188, 188, 255}, nullptr},  // Kd is linear
        {"neither", "", "mtllib teal.mtl\nusemtl Unknown\n", {255, 0, 255, 255},
         "5: warning: the material 'Unknown' is not defined in the material library teal.mtl; it gives no colour"},
    };
    // One file is written and imported for each case. The buffer's 256 characters have to hold the
    // filled-in text, since snprintf would cut a longer one short and the import would then see
    // another file.
    for (const ColourCase& c : cases) {
        char text[256];
        std::snprintf(text, sizeof text, triangle, c.vertexColour, c.vertexColour, c.vertexColour, c.material);
        std::vector<std::string> warnings;
        const MeshData mesh = ImportText(directory + "/" + c.name + ".obj", text, warnings);
        ASSERT_EQ(mesh.vertices.size(), 3u) << c.name;
        const MeshVertex& v = mesh.vertices[2];
        // The channels are compared as int, so that a failure prints numbers; as uint8_t they
        // would be printed as characters.
        EXPECT_EQ((std::vector<int>{v.red, v.green, v.blue, v.alpha}),
                  (std::vector<int>{c.expected[0], c.expected[1], c.expected[2], c.expected[3]}))
            << c.name;
        const std::string path = directory + "/" + c.name + ".obj";
        // Compares the whole list, so the cases without a warning must give none at all.
        EXPECT_EQ(warnings, c.warning ? std::vector<std::string>{path + ":" + c.warning} : std::vector<std::string>())
            << c.name;
    }
}

// As Blender writes a file of painted objects and objects with a material: colours only for
// the painted ones, and no "usemtl" for an object without a material. A group ("g") is a
// part as an object is.
TEST(ModelImport, EachObjObjectTakesItsOwnColours) {
    const std::string directory = MakeScratchDirectory();
    const std::string library = "newmtl Teal\nKd 0 0.5 0.5\n";
    WriteFileOrFail(directory + "/teal.mtl", ByteBlock(library.begin(), library.end()));
    // Vertex numbers run on through the file, so the second and third faces start at 4 and 7. In
    // OBJ a usemtl holds until the next one, yet the parts after Teal must not take its colour:
    // Plain names no material, and is expected in the default colour.
    const std::string text = "mtllib teal.mtl\n"
                             "o Teal\nv 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl Teal\nf 1 2 3\n"
                             "o Painted\nv 0 0 1 1 1 0\nv 1 0 1 1 1 0\nv 0 1 1 1 1 0\nf 4 5 6\n"
                             "g Plain\nv 0 0 2\nv 1 0 2\nv 0 1 2\nf 7 8 9\n";
    const std::string settings = "default-colour 1 0 1\n";
    WriteFileOrFail(directory + "/parts.import.txt", ByteBlock(settings.begin(), settings.end()));
    std::vector<std::string> warnings;
    const MeshData mesh = ImportText(directory + "/parts.obj", text, warnings);
    // The three triangles lie at z = 0, 1 and 2 and share no position, so no records are merged.
    // Numbering by first use then puts the first vertex of part p at 3 * p.
    ASSERT_EQ(mesh.vertices.size(), 9u);
    const std::vector<std::vector<int>> expected = {{0, 188, 188}, {255, 255, 0}, {255, 0, 255}};
    for (size_t part = 0; part < 3; ++part) {
        const MeshVertex& v = mesh.vertices[3 * part];
        EXPECT_EQ((std::vector<int>{v.red, v.green, v.blue}), expected[part]) << "part " << part;
    }

    // Without its settings the same file has to be refused. Teal still has its material and
    // Painted its vertex colours, so the error names Plain, and the settings file that would
    // supply the colour.
    std::filesystem::remove(directory + "/parts.import.txt");
    MeshData refused;
    std::string error;
    EXPECT_FALSE(ImportModel(directory + "/parts.obj", refused, warnings, error));
    EXPECT_EQ(error, directory + "/parts.obj: mesh 'Plain' has no vertex colours and its material gives no colour; "
                                 "name one in " + directory + "/parts.import.txt as: default-colour red green blue");
}

// assimp gives an instance that binds no material the file's first material.
TEST(ModelImport, AColladaObjectThatBindsNoMaterialTakesNoOtherMaterialsColour) {
    std::string text;
    std::string error;
    ASSERT_TRUE(ReadTextFile(SourcePath("Tests/Data/Models/yellow-tent.dae"), text, error)) << error;
    // Cuts the binding out of a file that is otherwise known to import, so that nothing else
    // differs. The length runs from the start of the opening tag to the end of the closing one:
    // with these at 100 and 180, and a closing tag of 16 characters, 96 characters go.
    const size_t bindingStart = text.find("<bind_material>");
    const std::string bindingEnd = "</bind_material>";
    ASSERT_NE(bindingStart, std::string::npos);
    text.erase(bindingStart, text.find(bindingEnd) + bindingEnd.size() - bindingStart);
    const std::string directory = MakeScratchDirectory();
    const std::string settings = "default-colour 1 0 1\n";
    // Magenta is unlike the tent's yellow, so the colour of the first vertex tells whether the
    // default or the unbound material was used.
    WriteFileOrFail(directory + "/tent.import.txt", ByteBlock(settings.begin(), settings.end()));
    std::vector<std::string> warnings;
    const MeshData mesh = ImportText(directory + "/tent.dae", text, warnings);
    ASSERT_FALSE(mesh.vertices.empty());
    const MeshVertex& v = mesh.vertices[0];
    EXPECT_EQ((std::vector<int>{v.red, v.green, v.blue}), (std::vector<int>{255, 0, 255})) << "not the yellow";
}

// Most often a material renamed after its library was written: one warning, at the first
// "usemtl" of a material not defined, naming it, how many more there are, and the libraries
// that were looked in.
TEST(ModelImport, AMaterialThatNoLibraryDefinesIsAWarningNamingItAndTheLibraries) {
    const std::string directory = MakeScratchDirectory();
    // Two libraries of one material each, told apart by the first letter of the file name:
    // teal.mtl defines Teal and other.mtl defines Other.
    for (const char* name : {"teal.mtl", "other.mtl"}) {
        const std::string library = std::string("newmtl ") + (name[0] == 't' ? "Teal" : "Other") + "\nKd 0 0.5 0.5\n";
        WriteFileOrFail(directory + "/" + name, ByteBlock(library.begin(), library.end()));
    }
    const std::string settings = "default-colour 1 1 1\n";
    // Put after the text of the case, so that the lines of the case count from 1 and the warning's
    // line number is easy to see in it.
    const std::string triangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
    struct UndefinedCase {
        const char* text;  // before the triangle
        const char* warning;
    };
    const UndefinedCase cases[] = {
        {"usemtl Red\n",
         ":1: warning: the material 'Red' is named, but the file names no material library (mtllib); it gives no "
         "colour"},
        {"mtllib teal.mtl other.mtl\nusemtl Teal\nusemtl Red Glass\nusemtl Other\nusemtl Red Glass\n",
         ":3: warning: the material 'Red Glass' is not defined in the material libraries teal.mtl or other.mtl; it "
         "gives no colour"},
        {"mtllib teal.mtl\nusemtl Red\nusemtl Blue\nusemtl Red\n",
         ":2: warning: the material 'Red' and 1 more that the file names are not defined in the material library "
         "teal.mtl; they give no colour"},
    };
    // The vertices have no colours and the materials that their faces name give none, so the
    // settings are needed for the import to succeed; the warning is then the one thing left to
    // compare.
    for (const UndefinedCase& c : cases) {
        WriteFileOrFail(directory + "/m.import.txt", ByteBlock(settings.begin(), settings.end()));
        std::vector<std::string> warnings;
        ImportText(directory + "/m.obj", c.text + triangle, warnings);
        EXPECT_EQ(warnings, (std::vector<std::string>{directory + "/m.obj" + c.warning})) << c.text;
    }
}

// The import goes on without the library, in the default colour. The usemtl that follows names a
// material that cannot be found either, but the list must hold the one warning about the library
// and not a second for the material.
TEST(ModelImport, AMissingMaterialLibraryIsAWarningNamingItsLine) {
    const std::string directory = MakeScratchDirectory();
    const std::string settings = "default-colour 0.5 0.5 0.5\n";
    WriteFileOrFail(directory + "/cube.import.txt", ByteBlock(settings.begin(), settings.end()));
    std::vector<std::string> warnings;
    const MeshData mesh = ImportText(directory + "/cube.obj",
                                     "# from an exporter\nmtllib cube.mtl\no Cube\nv 0 0 0\nv 1 0 0\nv 0 1 0\n"
                                     "usemtl Material\nf 1 2 3\n",
                                     warnings);
    EXPECT_EQ(warnings, (std::vector<std::string>{directory + "/cube.obj:2: warning: the material library cube.mtl "
                                                               "is not beside the file; its materials give no colours"}));
    ASSERT_EQ(mesh.vertices.size(), 3u);
    // A default colour is taken as it is, unlike a Kd: 0.5 * 255 = 127.5 is rounded to 128, where
    // the same number in a library would give 188.
    EXPECT_EQ(mesh.vertices[0].red, 128);
}

TEST(ModelImport, AFaceNamingAVertexThatIsNotThereIsRefused) {
    const std::string path = MakeScratchDirectory() + "/square.ply";
    // The header gives three vertices and the face has four corners, the last of them naming 9.
    // PLY counts vertices from 0 and the error from 1, so the message speaks of corner 4 and
    // vertex 10.
    const std::string text = "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\n"
                             "property float z\nproperty uchar red\nproperty uchar green\nproperty uchar blue\n"
                             "element face 1\nproperty list uchar int vertex_indices\nend_header\n"
                             "0 0 0 255 0 0\n1 0 0 255 0 0\n1 1 0 255 0 0\n4 0 1 2 9\n";
    WriteFileOrFail(path, ByteBlock(text.begin(), text.end()));
    MeshData mesh;
    std::vector<std::string> warnings;
    std::string error;
    EXPECT_FALSE(ImportModel(path, mesh, warnings, error));
    EXPECT_EQ(error, path + ": mesh 1, face 1: corner 4 names vertex 10, but the mesh has 3");
}

// The square of Tests/Data/Models/corner-colours.ply in each way PLY can write it: one quad
// whose four corners are red, green, blue and white, with an alpha of 0.2 where the file
// gives one. Each value of a row is written as the type letter of `types` says: c char,
// B uchar, h short, H ushort, i int, I uint, f float, d double.
struct PlyCase {
    // Used as the name of the test, so it keeps to letters and digits.
    const char* name;
    // The word after "format" in the header. WritePly also goes by it to choose between text and
    // binary and, in binary, the order of the bytes.
    const char* format;
    const char* vertexProperties;  // header lines after "element vertex 4"
    // The letter at a place is the type of the property named at that place in vertexProperties,
    // so every name needs its letter. It decides both the type word in the header and the bytes of
    // the value.
    const char* vertexTypes;       // of each vertex's values
    const char* faceProperty;      // header line after "element face 1"
    // Has to agree by hand with the types spelt out in faceProperty: "list uchar int" goes with
    // "Bi". A binary file whose header and bytes differ would be read out of step.
    const char* faceTypes;         // of the face's count, then of its corners
    const char* extra;             // an element read past, header line and item, or ""
    // Colours are written as 0 to 1 if set, else multiplied by 255. It has to match the colour
    // letters in vertexTypes, as a fraction written as uchar would be cut to 0.
    bool floatColours;
    // Whether vertexProperties names alpha. The test expects 51 if so and 255 if not.
    bool alpha;
};

// The rows vary text and both byte orders, the types of positions, colours, counts and corners,
// and both spellings of the corner list. Properties that the mesh has no use for stand between
// those that it needs: in binary a reader that gave one of them the wrong size would misread the
// values after it.
const PlyCase PlyCases[] = {
    {"TextUcharColours", "ascii", "x y z red green blue", "fffBBB", "list uchar int vertex_indices", "Bi", "", false,
     false},
    {"LittleEndianUcharColours", "binary_little_endian", "x y z red green blue", "fffBBB",
     "list uchar int vertex_indices", "Bi", "", false, false},
    {"BigEndianUcharColoursWithAlpha", "binary_big_endian", "x y z red green blue alpha", "fffBBBB",
     "list uchar uint vertex_index", "BI", "", false, true},
    {"LittleEndianFloatColoursAmongOtherProperties", "binary_little_endian", "nx x y s z red green blue alpha",
     "ffffdffff", "list int int vertex_indices", "ii", "element edge 1\nproperty list uchar short corners", true,
     true},
    {"BigEndianDoublePositionsAndIntCounts", "binary_big_endian", "x y z red green blue", "dddfff",
     "list int ushort vertex_indices", "iH", "", true, false},
    {"TextFloatColoursAndAnotherElement", "ascii", "x y z red green blue alpha", "ffffffff",
     "list uchar int vertex_indices", "Bi", "element edge 1\nproperty list uchar short corners", true, true},
};

// Adds one value to the file, as a word or as the bytes of its type. The string must not be empty
// in text mode, since its last character decides whether a blank is needed; WritePly has the
// header in it by then.
void AppendPlyValue(std::string& ply, char type, double value, bool text, bool bigEndian) {
    if (text) {
        char word[32];
        // A blank goes before a value unless it is the first of its row, which shows by the
        // newline before it. Nine significant digits are enough for a float to be read back
        // unchanged.
        std::snprintf(word, sizeof word, "%s%.9g", ply.back() == '\n' ? "" : " ", value);
        ply += word;
        return;
    }
    uint8_t bytes[8] = {};
    size_t size = 0;
    // Takes the number in the type that the switch casts it to, and records the size of that type
    // along with its bytes. The buffer's 8 bytes are the size of a double, the largest of them.
    const auto put = [&](const auto number) {
        size = sizeof number;
        std::memcpy(bytes, &number, size);  // the test hosts are little-endian
    };
    switch (type) {
        case 'c': put(static_cast<int8_t>(value)); break;
        case 'B': put(static_cast<uint8_t>(value)); break;
        case 'h': put(static_cast<int16_t>(value)); break;
        case 'H': put(static_cast<uint16_t>(value)); break;
        case 'i': put(static_cast<int32_t>(value)); break;
        case 'I': put(static_cast<uint32_t>(value)); break;
        case 'f': put(static_cast<float>(value)); break;
        // The letter d, and any letter without a case of its own: the value goes out as the double
        // that it already is.
        default: put(value); break;
    }
    // Big-endian output takes the bytes from the far end: a 4-byte 1 is held as 01 00 00 00 and
    // written as 00 00 00 01. For types of one byte the two orders are the same.
    for (size_t i = 0; i < size; ++i) {
        ply += static_cast<char>(bytes[bigEndian ? size - 1 - i : i]);
    }
}

// Builds the whole file for a row: the header, then the items in the order in which the header
// declares their elements, namely four vertices, a face and perhaps an edge. PLY has no other mark
// of where an element begins, so the two orders must stay the same.
std::string WritePly(const PlyCase& c) {
    const bool text = std::string(c.format) == "ascii";
    const bool big = std::string(c.format) == "binary_big_endian";
    // Runs parallel to typeWords: f is at place 6 here, and "float" at place 6 there. A new type
    // needs its entry at the same place in both, and a case in AppendPlyValue unless it is to be
    // written as a double.
    static const char* const typeNames = "cBhHiIfd";
    static const char* const typeWords[] = {"char", "uchar", "short", "ushort", "int", "uint", "float", "double"};
    std::string ply = std::string("ply\nformat ") + c.format + " 1.0\ncomment written by the test\nelement vertex 4\n";
    std::istringstream names(c.vertexProperties);
    size_t property = 0;
    for (std::string name; names >> name; ++property) {
        ply += std::string("property ") + typeWords[std::strchr(typeNames, c.vertexTypes[property]) - typeNames] + " " +
               name + "\n";
    }
    // The additional element is declared after the face, so its item has to be written last.
    ply += std::string("element face 1\nproperty ") + c.faceProperty + "\n" +
           (*c.extra ? std::string(c.extra) + "\n" : "") + "end_header\n";
    // The corners run counter-clockwise seen from above, at y = 0, so the square faces +y. The
    // coordinates are whole numbers, which float and double both hold exactly.
    const double positions[4][3] = {{-1, 0, 1}, {1, 0, 1}, {1, 0, -1}, {-1, 0, -1}};
    const double colours[4][4] = {{1, 0, 0, 0.2}, {0, 1, 0, 0.2}, {0, 0, 1, 0.2}, {1, 1, 1, 0.2}};
    for (int v = 0; v < 4; ++v) {
        // The names are read again for each vertex, with the property count back at 0, so that
        // name and type letter stay in step.
        std::istringstream properties(c.vertexProperties);
        property = 0;
        for (std::string name; properties >> name; ++property) {
            static const std::vector<std::string> channels = {"red", "green", "blue", "alpha"};
            // The place among the channels, or 4 for a name that is none of them, which the test
            // for channel < 4 below relies on.
            const auto channel = std::find(channels.begin(), channels.end(), name) - channels.begin();
            const int axis = name == "x" ? 0 : name == "y" ? 1 : name == "z" ? 2 : -1;
            // Properties that are neither a channel nor an axis get 0.5, a value found nowhere in
            // the expected mesh. An alpha of 0.2 becomes 51 where colours are written as uchar.
            const double colour = channel < 4 ? colours[v][channel] * (c.floatColours ? 1 : 255) : 0.5;
            const double value = axis >= 0 ? positions[v][axis] : colour;
            AppendPlyValue(ply, c.vertexTypes[property], value, text, big);
        }
        // Ends the row in text, which also tells AppendPlyValue to put no blank before the next
        // value. Binary rows follow each other with nothing between.
        ply += text ? "\n" : "";
    }
    // The step at -1 writes the count, 4, in the first of the face's types; the steps from 0 to 3
    // write the corners in the second. The values are thus 4 0 1 2 3.
    for (int corner = -1; corner < 4; ++corner) {
        AppendPlyValue(ply, c.faceTypes[corner < 0 ? 0 : 1], corner < 0 ? 4 : corner, text, big);
    }
    ply += text ? "\n" : "";
    // The item has a fixed form, a uchar count and two shorts, so the header line in `extra` has
    // to declare "list uchar short". It is there to be read past and must leave no trace in the
    // mesh.
    if (*c.extra) {
        AppendPlyValue(ply, 'B', 2, text, big);  // the edge's two corners
        AppendPlyValue(ply, 'h', 0, text, big);
        AppendPlyValue(ply, 'h', 2, text, big);
        ply += text ? "\n" : "";
    }
    return ply;
}

class PlyImportTest : public testing::TestWithParam<PlyCase> {};

// Every way of writing the square has to give the same mesh: four vertices in the order of the
// file, two triangles as a fan, and no difference in position or colour but for the alpha.
TEST_P(PlyImportTest, GivesTheSquareWithItsCornerColours) {
    const std::string path = MakeScratchDirectory() + "/square.ply";
    std::vector<std::string> warnings;
    const MeshData mesh = ImportText(path, WritePly(GetParam()), warnings);
    const int expected[4][4] = {{255, 0, 0, 51}, {0, 255, 0, 51}, {0, 0, 255, 51}, {255, 255, 255, 51}};
    ASSERT_EQ(mesh.vertices.size(), 4u);
    EXPECT_EQ(mesh.indices, (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));
    for (size_t v = 0; v < 4; ++v) {
        const MeshVertex& vertex = mesh.vertices[v];
        // Corners 0 and 3 are on the left, at x = -1, and corners 0 and 1 in front, at z = 1. The
        // comparison is exact, since no type used rounds these numbers.
        EXPECT_EQ((std::vector<float>{vertex.x, vertex.y, vertex.z}),
                  (std::vector<float>{v == 0 || v == 3 ? -1.0f : 1.0f, 0.0f, v < 2 ? 1.0f : -1.0f}))
            << "vertex " << v;
        // The alpha is taken from the row's flag, not from the table above: a file without alpha
        // has to come out opaque.
        EXPECT_EQ((std::vector<int>{vertex.red, vertex.green, vertex.blue, vertex.alpha}),
                  (std::vector<int>{expected[v][0], expected[v][1], expected[v][2], GetParam().alpha ? 51 : 255}))
            << "vertex " << v;
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, PlyImportTest, testing::ValuesIn(PlyCases),
                         [](const testing::TestParamInfo<PlyCase>& caseInfo) { return std::string(caseInfo.param.name); });

// The reader's own words say what is wrong: here, which file is missing.
TEST(ModelImport, AFileThatCannotBeReadIsNamedWithTheReadersCause) {
    const std::string path = MakeScratchDirectory() + "/square.gltf";
    // A complete glTF text but for its buffer, which is in a file that is not written, so the
    // import gets as far as opening square.bin.
    const std::string text = R"({"asset": {"version": "2.0"}, "buffers": [{"byteLength": 12, "uri": "square.bin"}],
        "bufferViews": [{"buffer": 0, "byteLength": 12}],
        "accessors": [{"bufferView": 0, "componentType": 5126, "count": 1, "type": "VEC3"}],
        "meshes": [{"primitives": [{"attributes": {"POSITION": 0}}]}], "nodes": [{"mesh": 0}],
        "scenes": [{"nodes": [0]}], "scene": 0})";
    WriteFileOrFail(path, ByteBlock(text.begin(), text.end()));
    MeshData mesh;
    std::vector<std::string> warnings;
    std::string error;
    EXPECT_FALSE(ImportModel(path, mesh, warnings, error));
    // Takes ".gltf", five characters, off the path and puts ".bin" in its place. The error must
    // give the buffer's full path, though the glTF names it relative to itself. The last words are
    // the system's own text for a missing file.
    const std::string buffer = path.substr(0, path.size() - 5) + ".bin";
    EXPECT_EQ(error, path + ": it refers to " + buffer + ": cannot open the file: No such file or directory");
}

// A settings text with a mistake, and the error after the path of the settings file, beginning
// with the line.
struct BadSettings {
    const char* text;
    const char* expectedErrorAfterPath;
};

const BadSettings BadImportSettings[] = {
    {"colour 1 1 1\n", ":1: unknown keyword 'colour' (import settings have default-colour)"},
    {"default-colour 1 1 1\ndefault-colour 1 1 1\n", ":2: 'default-colour' is given a second time"},
    {"default-colour 1 1\n", ":1: 'default-colour' takes three or four numbers from 0 to 1"},
};

// The model itself has no fault but its lack of colour. The error must name the settings file and
// its line and not the model, so that the user looks in the right place. Both files are written
// anew for each case.
TEST(ModelImport, ImportSettingsMistakesNameTheirLine) {
    const std::string directory = MakeScratchDirectory();
    for (const BadSettings& bad : BadImportSettings) {
        const std::string settings = bad.text;
        WriteFileOrFail(directory + "/mesh.import.txt", ByteBlock(settings.begin(), settings.end()));
        const std::string text = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
        WriteFileOrFail(directory + "/mesh.obj", ByteBlock(text.begin(), text.end()));
        MeshData mesh;
        std::vector<std::string> warnings;
        std::string error;
        EXPECT_FALSE(ImportModel(directory + "/mesh.obj", mesh, warnings, error)) << bad.text;
        EXPECT_EQ(error, directory + "/mesh.import.txt" + bad.expectedErrorAfterPath);
    }
}

// Uses all three matrices, since the linker drops a uniform that does not affect the output and
// the effect check would then refuse it. The cases about materials need an effect that passes that
// check.
const char* const TransformingVertexShader =
    "#version 330\n"
    "uniform mat4 g_Local_To_World;\n"
    "uniform mat4 g_World_To_View;\n"
    "uniform mat4 g_View_To_Screen;\n"
    "layout(location = 0) in vec3 i_Position;\n"
    "void main() {\n"
    "    gl_Position = ((vec4(i_Position, 1.0) * g_Local_To_World) * g_World_To_View) * g_View_To_Screen;\n"
    "}\n";

// Shared by all the cases: it makes g_Color an active vec4, the uniform that a material sets with
// the wrong number of values.
const char* const TintingFragmentShader =
    "#version 330\n"
    "uniform vec4 g_Color;\n"
    "out vec4 o_Color;\n"
    "void main() {\n"
    "    o_Color = g_Color;\n"
    "}\n";

// A pair of shaders and perhaps a material that do not fit together. Without a material the effect
// check has to fail; with one the effect has to pass and the material check to fail.
struct ShaderMismatch {
    const char* name;
    const char* vertexShader;
    const char* material;  // its source, or none to check only the effect
    const char* expectedErrorAfterPath;
};

const ShaderMismatch ShaderMismatches[] = {
    // Declared, but the linker drops it: the game would find no location for it.
    {"UnusedTransform",
     "#version 330\nuniform mat4 g_Local_To_World;\nuniform mat4 g_World_To_View;\nuniform mat4 g_View_To_Screen;\n"
     "void main() { gl_Position = vec4(0.0) * g_World_To_View * g_View_To_Screen; }\n",
     nullptr, ":1: the shaders have no active uniform g_Local_To_World, a mat4 that the game sets for every draw"},
    {"TransformOfFourValues",
     "#version 330\nuniform mat4 g_Local_To_World;\nuniform mat4 g_World_To_View;\nuniform vec4 g_View_To_Screen;\n"
     "void main() { gl_Position = vec4(0.0) * g_Local_To_World * g_World_To_View + g_View_To_Screen; }\n",
     nullptr, ":1: g_View_To_Screen is declared vec4 in the shaders, but the game sets it as a mat4"},
    {"MaterialSetsAMatrix", TransformingVertexShader, "effect e\nuniform g_World_To_View 1 0 0 1\n",
     ":2: g_World_To_View is declared mat4 in the shaders; a material sets only float, vec2, vec3 and vec4"},
    {"MaterialGivesOneValueTooMany", TransformingVertexShader, "effect e\n# the colour\nuniform g_Color 1\n",
     ":3: g_Color is declared vec4 in the shaders, which takes 4 values, but the material gives 1"},
};

class ShaderMismatchTest : public testing::TestWithParam<ShaderMismatch> {};

TEST_P(ShaderMismatchTest, IsRefusedNamingTheSourceLine) {
    const std::string directory = MakeScratchDirectory();
    const std::string vertexShader = GetParam().vertexShader;
    const std::string fragmentShader = TintingFragmentShader;
    WriteFileOrFail(directory + "/v.glsl", ByteBlock(vertexShader.begin(), vertexShader.end()));
    WriteFileOrFail(directory + "/f.glsl", ByteBlock(fragmentShader.begin(), fragmentShader.end()));
    const std::string effectText = "vertex v.glsl\nfragment f.glsl\nstates\n";
    WriteFileOrFail(directory + "/e.effect.txt", ByteBlock(effectText.begin(), effectText.end()));
    // Stands in for the game's own files: shader paths are looked up in the directory, and the
    // effect that a material calls "e" is found through the map. Without that entry the material
    // could not be traced to its shaders.
    GameFiles files;
    files.directory = directory;
    files.effectSources["e"] = directory + "/e.effect.txt";
    EffectSource effect;
    MaterialSource material;
    std::string error;
    // The text is parsed under the path "S", and the checks are given "S" too, so the errors are
    // free of the scratch directory.
    ASSERT_TRUE(ParseEffectSource(effectText, "S", effect, error)) << error;
    if (!GetParam().material) {
        EXPECT_FALSE(CheckEffectShaders(effect, files, "S", error));
    } else {
        // Must succeed first, so that a failure of the material check comes from the material and
        // not from the shaders.
        ASSERT_TRUE(CheckEffectShaders(effect, files, "S", error)) << error;
        ASSERT_TRUE(ParseMaterialSource(GetParam().material, "S", material, error)) << error;
        EXPECT_FALSE(CheckMaterialUniforms(material, files, "S", error));
    }
    EXPECT_EQ(error, std::string("S") + GetParam().expectedErrorAfterPath);
}

INSTANTIATE_TEST_SUITE_P(Data, ShaderMismatchTest, testing::ValuesIn(ShaderMismatches),
                         [](const testing::TestParamInfo<ShaderMismatch>& caseInfo) { return std::string(caseInfo.param.name); });

TEST(EffectShaders, AShaderThatDoesNotCompileIsNamedWithTheCompilersLog) {
    const std::string directory = MakeScratchDirectory();
    const std::string broken = "#version 330\nvoid main() { gl_Position = vec4(0.0) * g_Missing; }\n";
    WriteFileOrFail(directory + "/v.glsl", ByteBlock(broken.begin(), broken.end()));
    EffectSource effect;
    std::string error;
    ASSERT_TRUE(ParseEffectSource("# shaders\nvertex v.glsl\nfragment f.glsl\nstates\n", "S", effect, error));
    GameFiles files;
    files.directory = directory;
    EXPECT_FALSE(CheckEffectShaders(effect, files, "S", error));
    // The text after this start is the graphics driver's log, whose wording differs from one
    // driver to another. So the start is compared, and of the log it is just asked that it mention
    // the undeclared name.
    const std::string expectedStart = "S:2: " + directory + "/v.glsl: the shader does not compile:\n    ";
    EXPECT_EQ(error.substr(0, expectedStart.size()), expectedStart) << error;
    EXPECT_NE(error.find("g_Missing"), std::string::npos) << error;
}

// Takes a path relative to the repository's root and says which file named it. A directory of that
// name does not count as a file.
void ExpectSourceFileExists(const std::string& path, const std::string& namedBy) {
    EXPECT_TRUE(std::filesystem::is_regular_file(SourcePath(path))) << namedBy << " names " << path;
}

// Walks through the built files of data/ itself, without its subdirectories, and follows the paths
// inside them: from a material to its effect, and from an effect to its two shaders.
TEST(ShippedData, EveryPathInsideNamesAShippedFile) {
    size_t materials = 0;
    size_t effects = 0;
    for (const auto& entry : std::filesystem::directory_iterator(SourcePath("data"))) {
        if (!entry.is_regular_file()) {
            continue;
        }
        const std::string path = entry.path().string();
        const ByteBlock image = ReadFileOrFail(path);
        // The game resolves the paths against its working directory, the repository's root.
        if (entry.path().extension() == ".material") {
            MaterialImageView material;
            // A file that does not parse ends the test, since its paths could not be relied on.
            ASSERT_EQ(ViewMaterialImage(image.data(), image.size(), material), "") << path;
            ExpectSourceFileExists(material.effectPath, path);
            ++materials;
        } else if (entry.path().extension() == ".effect") {
            EffectImageView effect;
            ASSERT_EQ(ViewEffectImage(image.data(), image.size(), effect), "") << path;
            ExpectSourceFileExists(effect.vertexShaderPath, path);
            ExpectSourceFileExists(effect.fragmentShaderPath, path);
            ++effects;
        }
    }
    // Guards against a walk that finds nothing and so passes without a check. Shipping another
    // material or effect means raising these counts.
    EXPECT_EQ(materials, 5u);
    EXPECT_EQ(effects, 3u);
}

// The list is kept by hand, so a file that the scene newly uses has to be added here to be
// checked. Its five materials match the count in the test above.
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
