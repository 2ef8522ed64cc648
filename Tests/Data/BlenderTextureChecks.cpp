// The builder's bake of a base-colour texture against Blender's own: for each face corner that
// Blender/bake-texture.py baked with Cycles (its image, wrap mode, factor, texture coordinate
// and colour bytes), the builder's decoder, sampler and bake give the same bytes, within 2.
// And a textured cube that Blender/textured-cube.py baked and exported as glTF, OBJ, FBX and
// COLLADA builds from each export into the colours that Blender bakes at its corners, within 2.
// Run through Blender/bake-texture.sh, which sets BLENDER_TEXTURE_BAKE_FILE and
// BLENDER_TEXTURED_CUBE_DIRECTORY.
#include "DataTestSupport.h"
#include "ModelImport.h"
#include "Texture/BaseColourBake.h"
#include "Texture/ImageDecoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The limit holds for each channel's byte on its own, so a colour that is off by 2 in all three
// channels still passes.
constexpr int BlenderTolerance = 2;
// An absent or cut-short bake file gives the loop few lines or none to check; without this floor
// the test would pass on it.
constexpr size_t BakedCornersAtLeast = 300;

// One line of the bake file. It holds three factors, so the fourth keeps its 1 when the factor
// goes to the bake.
struct BakedCorner {
    std::string image;
    std::string extension;
    float factor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    TextureCoordinate coordinate;
    int colour[3] = {0, 0, 0};
};

// Reads ten words parted by white space, so an image name can't hold a space. One missing or
// malformed word fails the whole chain, and the corner may then be half filled; words after the
// tenth are ignored.
bool ParseBakedCorner(const std::string& line, BakedCorner& corner) {
    std::istringstream words(line);
    return static_cast<bool>(words >> corner.image >> corner.extension >> corner.factor[0] >> corner.factor[1] >>
                             corner.factor[2] >> corner.coordinate.u >> corner.coordinate.v >> corner.colour[0] >>
                             corner.colour[1] >> corner.colour[2]);
}

// Blender's Repeat and Extend; its coordinates count v up from the image's bottom row.
TextureSampling SamplingOfExtension(const std::string& extension) {
    TextureSampling sampling;
    // Any word but EXTEND counts as Repeat, so a new wrap mode in the bake file needs its own case
    // here.
    const TextureWrap wrap = extension == "EXTEND" ? TextureWrap::ClampToEdge : TextureWrap::Repeat;
    sampling.wrapU = wrap;
    sampling.wrapV = wrap;
    sampling.vFromBottom = true;
    return sampling;
}

// Decodes each image once and keeps it in the caller's map. The reference stays good while later
// images are added, because a std::map doesn't move its entries.
const RgbaImage& DecodedTexture(const std::string& name, std::map<std::string, RgbaImage>& decoded) {
    auto found = decoded.find(name);
    if (found == decoded.end()) {
        const ByteBlock bytes = ReadFileOrFail(SourcePath("Tests/Data/Textures/" + name));
        std::string error;
        // The entry goes in before the decoding, which fills it in place. A failed decoding is
        // therefore reported once, and later corners with that image get the same entry without a
        // second try.
        found = decoded.emplace(name, RgbaImage()).first;
        EXPECT_TRUE(DecodeImage(bytes.data(), bytes.size(), name, found->second, error)) << error;
    }
    return found->second;
}

// Stops at the first line that can't be read, but goes on after a wrong colour, so that one run
// shows every corner that differs.
TEST(BlenderTextureBake, EachCornerTakesTheColourBlenderBakes) {
    const char* bakeFile = std::getenv("BLENDER_TEXTURE_BAKE_FILE");
    if (bakeFile == nullptr) {
        GTEST_SKIP() << "BLENDER_TEXTURE_BAKE_FILE is not set: run this through Blender/bake-texture.sh";
    }
    std::ifstream lines(bakeFile);
    std::map<std::string, RgbaImage> decoded;
    std::string line;
    size_t corners = 0;
    int largestDifference = 0;
    while (std::getline(lines, line)) {
        BakedCorner corner;
        ASSERT_TRUE(ParseBakedCorner(line, corner)) << "not a baked corner: " << line;
        const RgbaImage& image = DecodedTexture(corner.image, decoded);
        // DecodedTexture only records a failure and returns all the same; this keeps an image
        // without pixels from reaching the sampler.
        ASSERT_GT(image.width, 0u);
        // The bake takes a list of coordinates; one goes in, and the first colour is its result.
        const CornerColour ours =
            BakeBaseColour(image, SamplingOfExtension(corner.extension), corner.factor, {corner.coordinate})[0];
        const int channels[3] = {ours.red, ours.green, ours.blue};
        for (int channel = 0; channel < 3; ++channel) {
            const int difference = std::abs(channels[channel] - corner.colour[channel]);
            // Taken before the check and over all corners, so the figure printed at the end
            // includes differences that fail.
            largestDifference = std::max(largestDifference, difference);
            EXPECT_LE(difference, BlenderTolerance)
                << "channel " << channel << " is " << channels[channel] << " where Blender bakes " << line;
        }
        ++corners;
    }
    EXPECT_GE(corners, BakedCornersAtLeast) << "Blender baked too few corners into " << bakeFile;
    std::printf("%zu corners, at most %d from Blender's colour\n", corners, largestDifference);
}

// The position is compared with the built mesh's as it stands, so it must already be in the mesh's
// axes and units.
struct CubeCorner {
    float position[3];
    int colour[3];
};

std::vector<CubeCorner> ReadCubeCorners(const std::string& path) {
    std::ifstream lines(path);
    std::vector<CubeCorner> corners;
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        CubeCorner corner;
        // GoogleTest's ASSERT macros return without a value, which a function with a result can't
        // do; hence EXPECT here.
        EXPECT_TRUE(words >> corner.position[0] >> corner.position[1] >> corner.position[2] >> corner.colour[0] >>
                    corner.colour[1] >> corner.colour[2])
            << "not a corner: " << line;
        corners.push_back(corner);
    }
    return corners;
}

// Each axis may differ by 1e-4, which leaves room for the rounding of positions written as text or
// passed through a format's own transforms.
bool SamePosition(const CubeCorner& corner, const MeshVertex& vertex) {
    const float position[3] = {vertex.x, vertex.y, vertex.z};
    for (int axis = 0; axis < 3; ++axis) {
        if (std::fabs(corner.position[axis] - position[axis]) > 1e-4f) {
            return false;
        }
    }
    return true;
}

// The largest difference of the three channels, not their sum: (200, 100, 50) against (201, 97,
// 50) gives 3. Alpha is left out.
int ColourDifference(const CubeCorner& corner, const MeshVertex& vertex) {
    const int colour[3] = {vertex.red, vertex.green, vertex.blue};
    int largest = 0;
    for (int channel = 0; channel < 3; ++channel) {
        largest = std::max(largest, std::abs(colour[channel] - corner.colour[channel]));
    }
    return largest;
}

// Each of Blender's corners has a vertex at its position within 2 of its colour, and each
// vertex a corner of Blender's; gives the largest difference of the closest matches.
int CompareWithBlendersCorners(const std::vector<CubeCorner>& corners, const MeshData& mesh, const std::string& file) {
    int largest = 0;
    std::vector<bool> vertexMatched(mesh.vertices.size(), false);
    for (const CubeCorner& corner : corners) {
        // One more than two bytes can differ by, so a corner with no vertex at its position fails
        // the check below and shows up as 256 in the result.
        int closest = 256;
        for (size_t i = 0; i < mesh.vertices.size(); ++i) {
            if (SamePosition(corner, mesh.vertices[i])) {
                const int difference = ColourDifference(corner, mesh.vertices[i]);
                closest = std::min(closest, difference);
                // Corners of several faces share a position but may differ in colour, so a vertex
                // needs to match just one of them, and a later corner that doesn't fit must not
                // clear the mark.
                vertexMatched[i] = vertexMatched[i] || difference <= BlenderTolerance;
            }
        }
        EXPECT_LE(closest, BlenderTolerance)
            << file << ": no vertex at (" << corner.position[0] << ", " << corner.position[1] << ", "
            << corner.position[2] << ") is within " << BlenderTolerance << " of Blender's colour there";
        largest = std::max(largest, closest);
    }
    // The loop above looks at the closest vertex of each corner, which would hide a wrongly
    // coloured vertex beside a right one; this finds it. A vertex away from every corner fails
    // here too.
    for (size_t i = 0; i < mesh.vertices.size(); ++i) {
        EXPECT_TRUE(vertexMatched[i]) << file << ": vertex " << i
                                      << " has a colour Blender bakes at none of its corners";
    }
    return largest;
}

TEST(BlenderTextureBake, ATexturedCubeArrivesInBlendersCornerColoursFromEachFormat) {
    const char* directory = std::getenv("BLENDER_TEXTURED_CUBE_DIRECTORY");
    if (directory == nullptr) {
        GTEST_SKIP() << "BLENDER_TEXTURED_CUBE_DIRECTORY is not set: run this through Blender/bake-texture.sh";
    }
    const std::vector<CubeCorner> corners = ReadCubeCorners(std::string(directory) + "/corners.txt");
    // Six faces with four corners each: each of the cube's eight positions comes three times, once
    // for each face that meets there.
    ASSERT_EQ(corners.size(), 24u);
    for (const char* file : {"cube.glb", "cube.obj", "cube.fbx", "cube.dae"}) {
        MeshData mesh;
        std::vector<std::string> warnings;
        std::string error;
        ASSERT_TRUE(ImportModel(std::string(directory) + "/" + file, mesh, warnings, error)) << error;
        // Must stop the test on a mismatch, since the first note is read below.
        ASSERT_EQ(mesh.colourNotes.size(), 1u) << file;
        // The comparison runs as an argument of the print, and its checks with it: taking the
        // print out would take out the test of the colours.
        std::printf("%s: %s; at most %d from Blender's colour at each corner\n", file, mesh.colourNotes[0].c_str(),
                    CompareWithBlendersCorners(corners, mesh, file));
    }
}

}  // namespace
