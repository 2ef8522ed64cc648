// OBJ models whose MTL material takes its diffuse colour from an image (map_Kd): the image,
// beside the library, baked into the corner colours at each corner's "vt" (v counted up from
// the image's bottom row), with map_Kd's -o, -s and -clamp; and the refusals, each naming the
// line. The image is QuadPng: red, green on its top row; blue, white below.
#include "DataTestSupport.h"
#include "ModelImport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A triangle whose texture coordinates are the centre of the red texel, a quarter of the way
// from it to the green one's, and the centre of the white one.
const char* const TexturedTriangle =
    "mtllib m.mtl\no Tri\nv 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0.25 0.75\nvt 0.375 0.75\nvt 0.75 0.25\n"
    "usemtl Checker\nf 1/1 2/2 3/3\n";

struct TexturedObjCase {
    const char* name;
    const char* obj;
    const char* mtl;
    bool imageWhole;            // else cut short
    const char* expectedError;  // '@' is the folder; nullptr: imported
    uint8_t colours[3][4];      // of the three corners
};

const TexturedObjCase TexturedObjCases[] = {
    // Blender writes no Kd for a textured material: the factor is 1. The image's alpha
    // (white's 51) is not the material's: "d" is.
    {"ImageAtTheCorners",
     TexturedTriangle,
     "newmtl Checker\nmap_Kd quad.png\n",
     true,
     nullptr,
     {{255, 0, 0, 255}, {191, 64, 0, 255}, {255, 255, 255, 255}}},
    // -o moves u and v (v upwards) by a half, and the image repeats: red's centre reads white,
    // white's reads red, and the second corner lies a quarter from white to blue (repeated).
    {"OffsetRepeats",
     TexturedTriangle,
     "newmtl Checker\nKd 1 1 1\nd 0.5\nmap_Kd -o 0.5 0.5 quad.png\n",
     true,
     nullptr,
     {{255, 255, 255, 128}, {191, 191, 255, 128}, {255, 0, 0, 128}}},
    // -s 2 doubles u and v (v from the image's bottom), and -clamp on holds what falls beyond
    // the edge: the first corner (0.5, 1.5) lies halfway from red to green on the top row, the
    // second (0.75, 1.5) on green, the third (1.5, 0.5) halfway up the right column.
    {"ScaleAndClamp",
     TexturedTriangle,
     "newmtl Checker\nmap_Kd -s 2 2 -clamp on quad.png\n",
     true,
     nullptr,
     {{128, 128, 0, 255}, {0, 255, 0, 255}, {128, 255, 128, 255}}},
    {"CornerWithoutTextureCoordinate",
     "mtllib m.mtl\no Tri\nv 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0.25 0.75\nusemtl Checker\nf 1/1 2 3/1\n",
     "newmtl Checker\nmap_Kd quad.png\n",
     true,
     "@/m.obj:8: a corner of the face has no texture coordinate (v/vt), but its material 'Checker' takes its "
     "colour from the image 'quad.png'",
     {}},
    {"ImageOutsideTheFolder",
     TexturedTriangle,
     "newmtl Checker\nmap_Kd ../quad.png\n",
     true,
     "@/m.mtl:2: the image ../quad.png lies outside the folder @",
     {}},
    {"TruncatedImage",
     TexturedTriangle,
     "newmtl Checker\nmap_Kd quad.png\n",
     false,
     "@/m.mtl:2: the image 'quad.png' claims 2 x 2 texels, which its 56 bytes cannot hold: it is cut short or damaged",
     {}},
};

class TexturedObjTest : public testing::TestWithParam<TexturedObjCase> {};

TEST_P(TexturedObjTest, TakesTheImagesColoursAtTheCornersOrNamesTheLine) {
    const TexturedObjCase& c = GetParam();
    const std::string folder = MakeScratchDirectory();
    WriteFileOrFail(folder + "/m.obj", ByteBlock(c.obj, c.obj + std::strlen(c.obj)));
    WriteFileOrFail(folder + "/m.mtl", ByteBlock(c.mtl, c.mtl + std::strlen(c.mtl)));
    ByteBlock image = QuadPng();
    image.resize(c.imageWhole ? image.size() : image.size() - 20);
    WriteFileOrFail(folder + "/quad.png", image);
    MeshData mesh;
    std::vector<std::string> warnings;
    std::string error;
    const bool imported = ImportModel(folder + "/m.obj", mesh, warnings, error);
    if (c.expectedError) {
        std::string expected = c.expectedError;
        for (size_t at = expected.find('@'); at != std::string::npos; at = expected.find('@', at + folder.size())) {
            expected.replace(at, 1, folder);
        }
        EXPECT_FALSE(imported);
        EXPECT_EQ(error, expected);
        return;
    }
    ASSERT_TRUE(imported) << error;
    EXPECT_EQ(mesh.colourNotes, std::vector<std::string>{"mesh 'Tri' has the colours of the image 'quad.png' at its "
                                                         "corners"});
    EXPECT_EQ(mesh.imageFiles, std::vector<std::string>{folder + "/quad.png"});
    ASSERT_EQ(mesh.vertices.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const MeshVertex& v = mesh.vertices[i];
        EXPECT_EQ((std::vector<int>{v.red, v.green, v.blue, v.alpha}),
                  (std::vector<int>(c.colours[i], c.colours[i] + 4)))
            << "corner " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Obj, TexturedObjTest, testing::ValuesIn(TexturedObjCases),
                         [](const testing::TestParamInfo<TexturedObjCase>& caseInfo) {
                             return std::string(caseInfo.param.name);
                         });

}  // namespace
