// The builder's bake of a base-colour texture against Blender's own: for each face corner that
// Blender/bake-texture.py baked with Cycles (its image, wrap mode, factor, texture coordinate
// and colour bytes), the builder's decoder, sampler and bake give the same bytes, within 2.
// Run through Blender/bake-texture.sh, which sets BLENDER_TEXTURE_BAKE_FILE.
#include "DataTestSupport.h"
#include "Texture/BaseColourBake.h"
#include "Texture/ImageDecoder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

constexpr int BlenderTolerance = 2;
constexpr size_t BakedCornersAtLeast = 300;

struct BakedCorner {
    std::string image;
    std::string extension;
    float factor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    TextureCoordinate coordinate;
    int colour[3] = {0, 0, 0};
};

bool ParseBakedCorner(const std::string& line, BakedCorner& corner) {
    std::istringstream words(line);
    return static_cast<bool>(words >> corner.image >> corner.extension >> corner.factor[0] >> corner.factor[1] >>
                             corner.factor[2] >> corner.coordinate.u >> corner.coordinate.v >> corner.colour[0] >>
                             corner.colour[1] >> corner.colour[2]);
}

// Blender's Repeat and Extend; its coordinates count v up from the image's bottom row.
TextureSampling SamplingOfExtension(const std::string& extension) {
    TextureSampling sampling;
    const TextureWrap wrap = extension == "EXTEND" ? TextureWrap::ClampToEdge : TextureWrap::Repeat;
    sampling.wrapU = wrap;
    sampling.wrapV = wrap;
    sampling.vFromBottom = true;
    return sampling;
}

const RgbaImage& DecodedTexture(const std::string& name, std::map<std::string, RgbaImage>& decoded) {
    auto found = decoded.find(name);
    if (found == decoded.end()) {
        const ByteBlock bytes = ReadFileOrFail(SourcePath("Tests/Data/Textures/" + name));
        std::string error;
        found = decoded.emplace(name, RgbaImage()).first;
        EXPECT_TRUE(DecodeImage(bytes.data(), bytes.size(), name, found->second, error)) << error;
    }
    return found->second;
}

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
        ASSERT_GT(image.width, 0u);
        const CornerColour ours =
            BakeBaseColour(image, SamplingOfExtension(corner.extension), corner.factor, {corner.coordinate})[0];
        const int channels[3] = {ours.red, ours.green, ours.blue};
        for (int channel = 0; channel < 3; ++channel) {
            const int difference = std::abs(channels[channel] - corner.colour[channel]);
            largestDifference = std::max(largestDifference, difference);
            EXPECT_LE(difference, BlenderTolerance)
                << "channel " << channel << " is " << channels[channel] << " where Blender bakes " << line;
        }
        ++corners;
    }
    EXPECT_GE(corners, BakedCornersAtLeast) << "Blender baked too few corners into " << bakeFile;
    std::printf("%zu corners, at most %d from Blender's colour\n", corners, largestDifference);
}

}  // namespace
