// Base-colour textures: every kind of PNG and JPEG that exporters write decoded to the texels
// it holds, other kinds refused by name, hostile and damaged images refused naming the image
// before they cost anything, the sampler's wrap modes and transform, and the colour maths of
// the bake.
#include "DataTestSupport.h"
#include "Texture/BaseColourBake.h"
#include "Texture/ImageDecoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// GoogleTest calls this for each parameter and appends the result to the test's name in place of
// an index. Names must therefore be unique within an array and hold nothing but letters, digits
// and underscores.
template <typename Case>
std::string NameOfCase(const testing::TestParamInfo<Case>& caseInfo) {
    return caseInfo.param.name;
}

// The channels are int rather than bytes so that a failure message prints them as numbers; a
// uint8_t would be streamed as a character.
struct Rgba {
    int red;
    int green;
    int blue;
    int alpha;
};

// Column and row count from 0 at the top left, the order in which TexelOf reads the decoded rows.
struct TexelCheck {
    uint32_t column;
    uint32_t row;
    Rgba expected;
};

struct DecodedImageCase {
    const char* name;
    const char* file;  // in Tests/Data/Textures, made by its make-textures.sh
    uint32_t width;
    uint32_t height;
    int tolerance;  // 0 for PNG; JPEG is lossy
    // Spot checks, not the whole image: a texel left out of the list is not compared.
    std::vector<TexelCheck> texels;
};

// The 2 x 2 sources: red, green / blue, white at alpha 128; grey 0, 85 / 170, 255 with alpha
// 255, 255 / 128, 0. The 9 x 9 gradient: red 28 x, green 28 y, blue 100. The JPEGs: four
// 8 x 8 blocks, red, green / blue, white.
// clang-format off
const DecodedImageCase DecodedImages[] = {
    {"Rgba", "rgba.png", 2, 2, 0,
     {{0, 0, {255, 0, 0, 255}}, {1, 0, {0, 255, 0, 255}}, {0, 1, {0, 0, 255, 255}}, {1, 1, {255, 255, 255, 128}}}},
    {"RgbGetsOpaqueAlpha", "rgb.png", 2, 2, 0, {{0, 1, {0, 0, 255, 255}}, {1, 1, {255, 255, 255, 255}}}},
    {"PaletteWithTransparentEntry", "palette.png", 2, 2, 0,
     {{0, 0, {255, 0, 0, 255}}, {1, 0, {0, 255, 0, 255}}, {1, 1, {255, 255, 255, 0}}}},
    {"Grey", "grey.png", 2, 2, 0, {{1, 0, {85, 85, 85, 255}}, {0, 1, {170, 170, 170, 255}}}},
    {"GreyWithAlpha", "grey-alpha.png", 2, 2, 0, {{0, 1, {170, 170, 170, 128}}, {1, 1, {255, 255, 255, 0}}}},
    {"OneBitGrey", "one-bit.png", 2, 2, 0,
     {{0, 0, {0, 0, 0, 255}}, {1, 0, {255, 255, 255, 255}}, {1, 1, {0, 0, 0, 255}}}},
    // 0x10A0 rounds to 17 (dropping the low byte would give 16), 0x0101 to 1, 0x7F7F to 127.
    {"SixteenBitsRounded", "deep.png", 2, 1, 0, {{0, 0, {17, 0, 255, 255}}, {1, 0, {1, 128, 127, 255}}}},
    {"Interlaced", "interlaced.png", 9, 9, 0,
     {{1, 0, {28, 0, 100, 255}}, {3, 5, {84, 140, 100, 255}}, {8, 8, {224, 224, 100, 255}}}},
    // gAMA says 1.0 (the values would be light intensities): the values are taken as stored.
    {"GammaChunkIgnored", "gamma-one.png", 9, 9, 0, {{3, 5, {84, 140, 100, 255}}, {8, 8, {224, 224, 100, 255}}}},
    {"BaselineJpeg", "baseline.jpg", 16, 16, 3,
     {{0, 0, {255, 0, 0, 255}}, {15, 0, {0, 255, 0, 255}}, {0, 15, {0, 0, 255, 255}}, {15, 15, {255, 255, 255, 255}}}},
    {"ProgressiveJpeg", "progressive.jpg", 16, 16, 3,
     {{7, 7, {255, 0, 0, 255}}, {8, 7, {0, 255, 0, 255}}, {7, 8, {0, 0, 255, 255}}, {8, 8, {255, 255, 255, 255}}}},
    {"GreyJpeg", "grey.jpg", 16, 16, 3,
     {{0, 0, {54, 54, 54, 255}}, {15, 0, {182, 182, 182, 255}}, {0, 15, {18, 18, 18, 255}}}},
};
// clang-format on

ByteBlock ReadTexture(const std::string& file) {
    return ReadFileOrFail(SourcePath("Tests/Data/Textures/" + file));
}

// Rows are packed with no padding, four bytes to a texel: column 1, row 1 of an image 2 wide
// starts at (1 * 2 + 1) * 4 = 12. There is no bounds check, so the caller must have confirmed the
// image's size first.
Rgba TexelOf(const RgbaImage& image, uint32_t column, uint32_t row) {
    // Widening the row to size_t first keeps the product from wrapping in 32 bits on a large
    // image.
    const uint8_t* texel = image.texels.data() + (size_t{row} * image.width + column) * 4;
    return {texel[0], texel[1], texel[2], texel[3]};
}

// Each channel has its own non-fatal check, so one wrong texel reports all the channels that
// differ. A tolerance of 0 demands equality.
void ExpectNear(const Rgba& actual, const Rgba& expected, int tolerance, const std::string& where) {
    EXPECT_LE(std::abs(actual.red - expected.red), tolerance) << where << " red " << actual.red;
    EXPECT_LE(std::abs(actual.green - expected.green), tolerance) << where << " green " << actual.green;
    EXPECT_LE(std::abs(actual.blue - expected.blue), tolerance) << where << " blue " << actual.blue;
    EXPECT_LE(std::abs(actual.alpha - expected.alpha), tolerance) << where << " alpha " << actual.alpha;
}

// What a failed decode says, with what the libraries wrote to standard error meanwhile.
struct Refusal {
    bool decoded;
    std::string error;
    std::string printed;
};

// Runs one decode with standard error captured, and on failure also checks that the caller's image
// was left without a width or texels, so a partly decoded picture cannot leak out. Whether the
// decode should have failed is left to the calling test.
Refusal DecodeCapturingOutput(const ByteBlock& bytes, const std::string& name) {
    RgbaImage image;
    Refusal refusal;
    // The capture redirects the stream's file descriptor, so it also catches what C libraries
    // print. GoogleTest allows one capture at a time, so nothing may return between this call and
    // GetCapturedStderr.
    testing::internal::CaptureStderr();
    refusal.decoded = DecodeImage(bytes.data(), bytes.size(), name, image, refusal.error);
    refusal.printed = testing::internal::GetCapturedStderr();
    if (!refusal.decoded) {
        EXPECT_EQ(image.width, 0u);
        EXPECT_TRUE(image.texels.empty());
    }
    return refusal;
}

class DecodedImageTest : public testing::TestWithParam<DecodedImageCase> {};

// The checks run from coarse to fine: success, then dimensions, then byte count. They are ASSERTs
// because TexelOf indexes the buffer unchecked and would read past the end of one that is too
// short.
TEST_P(DecodedImageTest, GivesTheTexelsAsRgbaRowsFromTheTop) {
    const DecodedImageCase& image = GetParam();
    const ByteBlock bytes = ReadTexture(image.file);
    RgbaImage decoded;
    std::string error;
    ASSERT_TRUE(DecodeImage(bytes.data(), bytes.size(), image.file, decoded, error)) << error;
    ASSERT_EQ(decoded.width, image.width);
    ASSERT_EQ(decoded.height, image.height);
    ASSERT_EQ(decoded.texels.size(), size_t{image.width} * image.height * 4);
    for (const TexelCheck& check : image.texels) {
        ExpectNear(TexelOf(decoded, check.column, check.row), check.expected, image.tolerance,
                   "texel " + std::to_string(check.column) + ", " + std::to_string(check.row));
    }
}

INSTANTIATE_TEST_SUITE_P(Data, DecodedImageTest, testing::ValuesIn(DecodedImages), NameOfCase<DecodedImageCase>);

// Pads with zeros but never shortens: a padTo below the text's length leaves the text whole. A
// plain literal becomes a std::string only up to its first zero byte, so texts with zeros inside
// are passed with an explicit length, while trailing zeros can come from the padding.
ByteBlock BytesOf(const std::string& text, size_t padTo) {
    ByteBlock bytes(text.begin(), text.end());
    bytes.resize(std::max(bytes.size(), padTo), 0);
    return bytes;
}

// Writes the lowest `size` bytes of the value, most significant first: 60000 (0xEA60) in 2 bytes
// gives EA 60, and 13 in 4 bytes gives 00 00 00 0D. Size must be 1 to 4, and higher bits that do
// not fit are dropped silently.
void AppendBigEndian(ByteBlock& bytes, uint32_t value, int size) {
    for (int shift = (size - 1) * 8; shift >= 0; shift -= 8) {
        bytes.push_back(static_cast<uint8_t>(value >> shift));
    }
}

// A PNG signature and header (the CRC left 0: nothing should get as far as checking it),
// padded with zeros to `size` bytes.
ByteBlock PngHeaderClaiming(uint32_t width, uint32_t height, size_t size, uint8_t colourType = 6,
                            uint8_t bitDepth = 8) {
    ByteBlock bytes = BytesOf("\x89PNG\r\n\x1A\n", 0);
    // A PNG chunk starts with the length of its data alone, without type or CRC. IHDR's 13 bytes
    // are width and height at 4 each, then five single bytes.
    AppendBigEndian(bytes, 13, 4);
    bytes.insert(bytes.end(), {'I', 'H', 'D', 'R'});
    AppendBigEndian(bytes, width, 4);
    AppendBigEndian(bytes, height, 4);
    // After depth and colour type come compression, filter and interlace methods, all 0, and then
    // the four CRC bytes.
    bytes.insert(bytes.end(), {bitDepth, colourType, 0, 0, 0, 0, 0, 0, 0});
    // The signature and header take 8 + 4 + 4 + 13 + 4 = 33 bytes. A smaller size would cut into
    // them, since resize also shortens.
    bytes.resize(size, 0);
    return bytes;
}

// A JPEG's start of image and a baseline frame header of three channels, padded likewise.
ByteBlock JpegHeaderClaiming(uint32_t width, uint32_t height, uint8_t frameMarker, uint8_t channels, size_t size) {
    // Start of image, then an APP0 segment of length 4 (the length field and two zero bytes), then
    // the frame marker. The APP0 segment means a reader has to step over one segment by its length
    // to reach the frame. The marker picks the kind: 0xC0 baseline, 0xC2 progressive, 0xC3
    // lossless.
    ByteBlock bytes = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x04, 0x00, 0x00, 0xFF, frameMarker};
    // A JPEG segment's length counts its own two bytes: 2 for the length, 1 for precision, 2 + 2
    // for height and width, 1 for the channel count, and 3 per channel. Three channels give 17,
    // four give 20.
    AppendBigEndian(bytes, 8 + 3u * channels, 2);
    bytes.push_back(8);
    // JPEG stores height before width, the reverse of PNG. Both are 16-bit fields, so a side above
    // 65535 cannot be expressed here.
    AppendBigEndian(bytes, height, 2);
    AppendBigEndian(bytes, width, 2);
    bytes.push_back(channels);
    for (uint8_t channel = 1; channel <= channels; ++channel) {
        // Each channel has an identifier, sampling factors of 1 x 1 packed into one byte, and
        // quantisation table 0.
        bytes.insert(bytes.end(), {channel, 0x11, 0});
    }
    bytes.resize(size, 0);
    return bytes;
}

struct RefusedImageCase {
    const char* name;
    ByteBlock bytes;
    // Fragments rather than whole messages, so wording around them may change. The prefix naming
    // the image is checked separately for every case.
    std::vector<const char*> said;  // each in the message
};

// Must stay above RefusedImages: objects in one source file are initialised in the order they are
// defined, and the array copies this string while it is being built.
const std::string KtxSignature("\xABKTX 20\xBB\r\n\x1A\n", 12);

// Several cases isolate one rule. TooManyTexelsInAll keeps each side within 16384, yet 16384 *
// 8192 = 134217728 is twice the total allowed. BitDepthPngDoesNotDefine has 8192 * 8192 = 67108864
// texels, exactly the total, so size does not refuse it; its message must name the colour type and
// depth although 100 bytes could not hold it either.
const RefusedImageCase RefusedImages[] = {
    {"Ktx2",
     BytesOf(KtxSignature, 100),
     {"is KTX2, which the builder does not read", "export the texture as PNG or JPEG"}},
    {"WebP",
     BytesOf(std::string("RIFF\x40\0\0\0WEBPVP8 ", 16), 100),
     {"is WebP, which the builder does not read", "as PNG or JPEG"}},
    {"BasisUniversal", BytesOf("sB\x13\0", 100), {"is Basis Universal, which the builder does not read"}},
    {"Gif", BytesOf("GIF89a", 100), {"is GIF, which the builder does not read"}},
    {"UnknownKind", BytesOf("just some text", 100), {"is of no kind the builder knows", "PNG and JPEG"}},
    {"Empty", ByteBlock(), {"is of no kind the builder knows"}},
    {"CmykJpeg", JpegHeaderClaiming(16, 16, 0xC0, 4, 200), {"is a CMYK JPEG, which the builder does not read"}},
    {"LosslessJpeg", JpegHeaderClaiming(16, 16, 0xC3, 3, 200), {"is a lossless JPEG"}},
    // Both far over the budget, in 100 bytes: refused by what the header claims alone.
    {"PngOverTheBudget",
     PngHeaderClaiming(100000, 100000, 100),
     {"is 100000 x 100000 texels, more than the builder decodes", "at most 16384 texels on a side"}},
    {"JpegOverTheBudget",
     JpegHeaderClaiming(60000, 60000, 0xC2, 3, 100),
     {"is 60000 x 60000 texels, more than the builder decodes"}},
    {"TooManyTexelsInAll", PngHeaderClaiming(16384, 8192, 100), {"67108864 texels in all"}},
    // Within the budget, but no PNG of 4000 x 4000 fits in 100 bytes, nor a JPEG in 1000.
    {"PngLargerThanItsBytes",
     PngHeaderClaiming(4000, 4000, 100),
     {"claims 4000 x 4000 texels, which its 100 bytes cannot hold: it is cut short or damaged"}},
    {"JpegLargerThanItsBytes", JpegHeaderClaiming(4000, 4000, 0xC0, 3, 1000), {"which its 1000 bytes cannot hold"}},
    {"NoTexels", PngHeaderClaiming(0, 16, 100), {"its header gives it no texels"}},
    {"BitDepthPngDoesNotDefine", PngHeaderClaiming(8192, 8192, 100, 3, 16), {"colour type 3 at 16 bits"}},
    {"PngWithoutHeader", BytesOf("\x89PNG\r\n\x1A\n", 20), {"a PNG without its header (IHDR)"}},
    {"JpegWithoutFrame",
     BytesOf(std::string("\xFF\xD8\xFF\xDA\0\x02", 6), 50),
     {"its headers end before the frame header (SOF)"}},
};

class RefusedImageTest : public testing::TestWithParam<RefusedImageCase> {};

TEST_P(RefusedImageTest, IsRefusedNamingTheImageAndWhy) {
    const Refusal refusal = DecodeCapturingOutput(GetParam().bytes, "wall.tex");
    ASSERT_FALSE(refusal.decoded);
    // With a start position of 0, rfind can match only at the very beginning, so this demands the
    // prefix and not merely that the name appears somewhere.
    EXPECT_EQ(refusal.error.rfind("the image 'wall.tex' ", 0), 0u) << refusal.error;
    for (const char* said : GetParam().said) {
        EXPECT_NE(refusal.error.find(said), std::string::npos) << refusal.error;
    }
    // The reason must reach the caller through the error string alone, with nothing on standard
    // error.
    EXPECT_EQ(refusal.printed, "");
}

INSTANTIATE_TEST_SUITE_P(Data, RefusedImageTest, testing::ValuesIn(RefusedImages), NameOfCase<RefusedImageCase>);

// Returns the index of the first compressed byte after the first scan header. The two bytes after
// the marker are a length that counts itself, so the data begins at i + 2 + length: a length of 12
// puts it at i + 14. It searches byte by byte for FF DA and does not walk the segments.
size_t FindJpegScanData(const ByteBlock& bytes) {
    for (size_t i = 0; i + 3 < bytes.size(); ++i) {
        if (bytes[i] == 0xFF && bytes[i + 1] == 0xDA) {
            return i + 2 + (size_t{bytes[i + 2]} << 8 | bytes[i + 3]);
        }
    }
    ADD_FAILURE() << "no scan in the JPEG";
    return bytes.size();
}

// Here i stands at a chunk's 4-byte length, its type lies at i + 4 and its data at i + 8. The
// search starts at 8, past the signature, so IHDR is found at i = 8 with data at 16. It moves one
// byte at a time and returns the first match.
size_t FindPngChunkData(const ByteBlock& bytes, const char* type) {
    for (size_t i = 8; i + 8 <= bytes.size(); ++i) {
        if (std::equal(type, type + 4, bytes.begin() + static_cast<std::ptrdiff_t>(i) + 4)) {
            return i + 8;
        }
    }
    ADD_FAILURE() << "no " << type << " chunk in the PNG";
    return bytes.size();
}

struct DamagedImageCase {
    const char* name;
    const char* file;
    // Takes the bytes by value, so each case changes its own copy and the intact file stays
    // usable. The lambdas below must capture nothing, or they would not convert to a function
    // pointer.
    ByteBlock (*damage)(ByteBlock bytes);
};

const DamagedImageCase DamagedImages[] = {
    {"PngCutShortInItsTexels", "interlaced.png",
     [](ByteBlock bytes) {
         // The header and the first 20 bytes of compressed data survive, so decoding can start but
         // runs out of input.
         bytes.resize(FindPngChunkData(bytes, "IDAT") + 20);
         return bytes;
     }},
    {"PngCutBeforeItsEnd", "rgba.png",
     [](ByteBlock bytes) {
         // Removes just the closing IEND chunk, which has no data: length, type and CRC at 4 bytes
         // each. The texel data is complete, and the image must be refused all the same.
         bytes.resize(bytes.size() - 12);
         return bytes;
     }},
    {"PngWithADamagedDataChunk", "rgba.png",
     [](ByteBlock bytes) {
         // XOR with a non-zero value is certain to change the byte, so the chunk no longer agrees
         // with its CRC.
         bytes[FindPngChunkData(bytes, "IDAT") + 3] ^= 0x55;
         return bytes;
     }},
    {"JpegCutShortInItsScan", "baseline.jpg",
     [](ByteBlock bytes) {
         bytes.resize(FindJpegScanData(bytes) + 10);
         return bytes;
     }},
    {"ProgressiveJpegCutShort", "progressive.jpg",
     [](ByteBlock bytes) {
         // A progressive JPEG refines the whole picture scan by scan, so a shortened one may still
         // yield a coarse image. It has to count as a failure nevertheless.
         bytes.resize(bytes.size() * 2 / 3);
         return bytes;
     }},
    {"JpegWithAMarkerInItsScan", "baseline.jpg",
     [](ByteBlock bytes) {
         const size_t data = FindJpegScanData(bytes);
         // FF D9 is the end-of-image marker. The file keeps its full length, so the damage shows
         // only when the scan ends before its blocks are complete.
         bytes[data + 4] = 0xFF;
         bytes[data + 5] = 0xD9;
         return bytes;
     }},
};

class DamagedImageTest : public testing::TestWithParam<DamagedImageCase> {};

TEST_P(DamagedImageTest, FailsNamingTheImageAndPrintsNothing) {
    const ByteBlock intact = ReadTexture(GetParam().file);
    RgbaImage image;
    std::string error;
    // The untouched file has to decode first; otherwise the failure below could come from the file
    // or the decoder and say nothing about the damage.
    ASSERT_TRUE(DecodeImage(intact.data(), intact.size(), GetParam().file, image, error)) << error;

    const Refusal refusal = DecodeCapturingOutput(GetParam().damage(intact), "crate/colour.img");
    ASSERT_FALSE(refusal.decoded);
    EXPECT_EQ(refusal.error.rfind("the image 'crate/colour.img' ", 0), 0u) << refusal.error;
    EXPECT_EQ(refusal.printed, "");
}

INSTANTIATE_TEST_SUITE_P(Data, DamagedImageTest, testing::ValuesIn(DamagedImages), NameOfCase<DamagedImageCase>);

// One row (or column) of four texels whose red is 0, 80, 160, 240.
RgbaImage Ramp(uint32_t width, uint32_t height) {
    RgbaImage image;
    image.width = width;
    image.height = height;
    // Always adds four texels, so width * height must be 4. The same bytes serve as a row or a
    // column because one side is 1.
    for (uint8_t red : {0, 80, 160, 240}) {
        image.texels.insert(image.texels.end(), {red, 0, 0, 255});
    }
    return image;
}

struct WrapCase {
    const char* name;
    TextureWrap wrap;
    float coordinate;
    float red;  // 0 to 255
};

// Texel i spans i/4 to (i+1)/4 and holds at its centre (i + 0.5) / 4.
const WrapCase WrapCases[] = {
    {"RepeatPastTheEnd", TextureWrap::Repeat, 1.125f, 0.0f},
    {"RepeatBeforeTheStart", TextureWrap::Repeat, -0.125f, 240.0f},
    {"RepeatAtTheEdgeBlendsBothEnds", TextureWrap::Repeat, 0.0f, 120.0f},
    {"MirrorPastTheEnd", TextureWrap::MirroredRepeat, 1.125f, 240.0f},
    {"MirrorTwicePastTheEnd", TextureWrap::MirroredRepeat, 1.875f, 0.0f},
    {"MirrorBeforeTheStart", TextureWrap::MirroredRepeat, -0.125f, 0.0f},
    {"MirrorAtTheEdgeKeepsTheEdge", TextureWrap::MirroredRepeat, 0.0f, 0.0f},
    {"ClampPastTheEnd", TextureWrap::ClampToEdge, 7.5f, 240.0f},
    {"ClampBeforeTheStart", TextureWrap::ClampToEdge, -3.0f, 0.0f},
    {"BetweenTwoCentres", TextureWrap::ClampToEdge, 0.5f, 120.0f},
    {"AQuarterOfTheWay", TextureWrap::Repeat, 0.1875f, 20.0f},
};

class WrapTest : public testing::TestWithParam<WrapCase> {};

// A coordinate c lies at c * 4 - 0.5 in texel units, and the fraction blends two neighbours. For
// 0.1875 that is 0.25, a quarter of the way from 0 to 80, so 20. For 0 with Repeat it is -0.5,
// halfway between the last texel (240) and the first (0), so 120. The other axis is one texel
// long, so its 0.3 blends a texel with itself and cannot affect the result.
TEST_P(WrapTest, ReadsTheTexelsItsModeNamesOnEitherAxis) {
    TextureSampling alongU;
    alongU.wrapU = GetParam().wrap;
    alongU.wrapV = TextureWrap::Repeat;
    EXPECT_NEAR(SampleImage(Ramp(4, 1), alongU, GetParam().coordinate, 0.3f).red * 255.0f, GetParam().red, 1e-3f);

    TextureSampling alongV;
    alongV.wrapU = TextureWrap::Repeat;
    alongV.wrapV = GetParam().wrap;
    EXPECT_NEAR(SampleImage(Ramp(1, 4), alongV, 0.3f, GetParam().coordinate).red * 255.0f, GetParam().red, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Data, WrapTest, testing::ValuesIn(WrapCases), NameOfCase<WrapCase>);

// The order makes each check count: wrap holds a different mode before every successful call, so a
// call that returned true without writing it would be caught. Repeat, the starting value, is
// therefore tested last.
TEST(TextureSampler, GltfWrapCodesNameTheirModes) {
    TextureWrap wrap = TextureWrap::Repeat;
    ASSERT_TRUE(TextureWrapOfGltfCode(33648, wrap));
    EXPECT_EQ(wrap, TextureWrap::MirroredRepeat);
    ASSERT_TRUE(TextureWrapOfGltfCode(33071, wrap));
    EXPECT_EQ(wrap, TextureWrap::ClampToEdge);
    ASSERT_TRUE(TextureWrapOfGltfCode(10497, wrap));
    EXPECT_EQ(wrap, TextureWrap::Repeat);
    EXPECT_FALSE(TextureWrapOfGltfCode(9729, wrap));  // LINEAR, a filter's code
}

// 4 x 4 texels, each red 16 * column + row, so that a sample at a centre names its texel.
RgbaImage NumberedTexels() {
    RgbaImage image;
    image.width = 4;
    image.height = 4;
    for (uint8_t row = 0; row < 4; ++row) {
        for (uint8_t column = 0; column < 4; ++column) {
            // The largest value is 16 * 3 + 3 = 51, so it fits in a byte and no two texels share a
            // red.
            image.texels.insert(image.texels.end(), {static_cast<uint8_t>(16 * column + row), 0, 0, 255});
        }
    }
    return image;
}

struct TransformCase {
    const char* name;
    TextureTransform transform;
    bool vFromBottom;
    float u;
    float v;
    int column;
    int row;
};

// Half of pi, in radians, rounded to a float; turned coordinates can miss a texel centre by a tiny
// amount, which the test's tolerance absorbs.
const float QuarterTurn = 1.5707964f;

// Centres lie at 0.125, 0.375, 0.625, 0.875 on each axis; the image repeats.
const TransformCase TransformCases[] = {
    {"None", {}, false, 0.375f, 0.625f, 1, 2},
    {"VFromTheBottom", {}, true, 0.375f, 0.625f, 1, 1},
    {"Offset", {{0.25f, -0.5f}, 0.0f, {1.0f, 1.0f}}, false, 0.375f, 0.625f, 2, 0},
    {"Scale", {{0.0f, 0.0f}, 0.0f, {2.0f, 3.0f}}, false, 0.1875f, 0.125f, 1, 1},
    // (u, v) becomes (v, -u): counter-clockwise as the image is seen, v down.
    {"QuarterTurn", {{0.0f, 0.0f}, QuarterTurn, {1.0f, 1.0f}}, false, 0.375f, 0.125f, 0, 2},
    // Scaled first, then turned, then offset: (0.0625, 0.125) -> (0.125, 0.125) -> (0.125, -0.125)
    // -> (0.625, -0.125), which repeats to (0.625, 0.875).
    {"ScaleTurnOffsetInThatOrder", {{0.5f, 0.0f}, QuarterTurn, {2.0f, 1.0f}}, false, 0.0625f, 0.125f, 2, 3},
    // The flip comes before the transform: v 0.875 from the bottom is 0.125 from the top.
    {"FlipBeforeTheOffset", {{0.0f, 0.25f}, 0.0f, {1.0f, 1.0f}}, true, 0.125f, 0.875f, 0, 1},
};

class TransformTest : public testing::TestWithParam<TransformCase> {};

// Each case lands on a texel centre, so red identifies one texel without blending. Offset moves
// (0.375, 0.625) to (0.625, 0.125), column 2, row 0, red 32. In FlipBeforeTheOffset, v 0.875 flips
// to 0.125 and moves to 0.375, row 1; offsetting first would give 1.125, flipped to -0.125, which
// repeats to row 3.
TEST_P(TransformTest, MovesTheCoordinateAsKhrTextureTransformDefines) {
    TextureSampling sampling;
    sampling.transform = GetParam().transform;
    sampling.vFromBottom = GetParam().vFromBottom;
    const TexelValue sample = SampleImage(NumberedTexels(), sampling, GetParam().u, GetParam().v);
    EXPECT_NEAR(sample.red * 255.0f, 16.0f * GetParam().column + GetParam().row, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Data, TransformTest, testing::ValuesIn(TransformCases), NameOfCase<TransformCase>);

// Covers both NaN and infinity, one on each axis. The comparison is with the sampler's own answer
// at (0, 0), and it also fails if a NaN gets through, since NaN equals nothing.
TEST(TextureSampler, CoordinatesThatAreNoNumberReadAsZero) {
    TextureSampling sampling;
    const TexelValue atNaN = SampleImage(NumberedTexels(), sampling, std::nanf(""), INFINITY);
    const TexelValue atZero = SampleImage(NumberedTexels(), sampling, 0.0f, 0.0f);
    EXPECT_EQ(atNaN.red, atZero.red);
}

// Channels must lie in 0 to 255, as the casts keep only the low byte.
RgbaImage OneColour(uint32_t width, uint32_t height, Rgba colour) {
    RgbaImage image;
    image.width = width;
    image.height = height;
    for (uint32_t i = 0; i < width * height; ++i) {
        image.texels.insert(image.texels.end(),
                            {static_cast<uint8_t>(colour.red), static_cast<uint8_t>(colour.green),
                             static_cast<uint8_t>(colour.blue), static_cast<uint8_t>(colour.alpha)});
    }
    return image;
}

struct BakeCase {
    const char* name;
    RgbaImage image;
    float factor[4];
    TextureCoordinate corner;
    Rgba expected;
};

RgbaImage BlackAndWhite() {
    RgbaImage image = OneColour(2, 1, {0, 0, 0, 255});
    // Bytes 4 to 6 are the second texel's red, green and blue; the end of the range is exclusive,
    // so its alpha stays 255. Sampled at 0.5, midway between the two centres, the stored values
    // average 127.5, which is expected to round up to 128.
    std::fill(image.texels.begin() + 4, image.texels.begin() + 7, 255);
    return image;
}

const BakeCase BakeCases[] = {
    // 128 is 0.2158 linear, halved 0.1079, which shows as 92 (halving the bytes would give 64);
    // alpha is halved as it stands.
    {"HalfGreyTimesHalf",
     OneColour(2, 2, {128, 128, 128, 128}),
     {0.5f, 0.5f, 0.5f, 0.5f},
     {0.25f, 0.25f},
     {92, 92, 92, 64}},
    // Linear 0.5 shows as 188; a factor of 1 leaves the colour as it is.
    {"FactorPerChannel",
     OneColour(1, 1, {255, 255, 64, 200}),
     {0.5f, 1.0f, 1.0f, 1.0f},
     {0.5f, 0.5f},
     {188, 255, 64, 200}},
    {"FactorZero", OneColour(1, 1, {255, 255, 255, 255}), {0.0f, 0.0f, 0.0f, 0.0f}, {0.5f, 0.5f}, {0, 0, 0, 0}},
    // Halfway between black and white, filtered in the stored values: 128 (filtered as light
    // intensities it would be 188).
    {"FilteredInTheStoredValues", BlackAndWhite(), {1.0f, 1.0f, 1.0f, 1.0f}, {0.5f, 0.5f}, {128, 128, 128, 255}},
};

class BakeTest : public testing::TestWithParam<BakeCase> {};

// The same corner is passed twice and the second result is checked, so a repeated coordinate must
// still get its own entry with the right colour.
TEST_P(BakeTest, GivesTheSrgbBytesOfImageTimesFactor) {
    TextureSampling sampling;
    sampling.wrapU = TextureWrap::ClampToEdge;
    sampling.wrapV = TextureWrap::ClampToEdge;
    const std::vector<CornerColour> colours =
        BakeBaseColour(GetParam().image, sampling, GetParam().factor, {GetParam().corner, GetParam().corner});
    ASSERT_EQ(colours.size(), 2u);
    const CornerColour& colour = colours[1];
    ExpectNear({colour.red, colour.green, colour.blue, colour.alpha}, GetParam().expected, 0, "the corner");
}

INSTANTIATE_TEST_SUITE_P(Data, BakeTest, testing::ValuesIn(BakeCases), NameOfCase<BakeCase>);

// Takes every byte value through decoding to linear, multiplying by 1 and encoding again, and
// allows no difference: a conversion that truncated instead of rounding could come back one too
// low. Alpha makes the trip as well.
TEST(BaseColourBake, EveryByteComesBackAtFactorOne) {
    RgbaImage image;
    image.width = 256;
    image.height = 1;
    for (int value = 0; value < 256; ++value) {
        const uint8_t byte = static_cast<uint8_t>(value);
        image.texels.insert(image.texels.end(), {byte, byte, byte, byte});
    }
    std::vector<TextureCoordinate> centres;
    for (int value = 0; value < 256; ++value) {
        // Aims at the texel's centre so that no neighbour blends in: value 100 gives 100.5 / 256 =
        // 0.392578125, which a float holds exactly, as it does for all 256 centres.
        centres.push_back({(value + 0.5f) / 256.0f, 0.5f});
    }
    const std::vector<CornerColour> colours =
        BakeBaseColour(image, TextureSampling(), {1.0f, 1.0f, 1.0f, 1.0f}, centres);
    ASSERT_EQ(colours.size(), 256u);
    for (int value = 0; value < 256; ++value) {
        ExpectNear({colours[value].red, colours[value].green, colours[value].blue, colours[value].alpha},
                   {value, value, value, value}, 0, "byte " + std::to_string(value));
    }
}

struct FinenessCase {
    const char* name;
    uint32_t width;
    uint32_t height;
    float scale;  // of the texture transform, on both axes
    // Texels covered divided by distinct corners. The scale counts once per axis: 4 x 8 at 0.5
    // covers 32 * 0.25 = 8 texels, 2 for each of four corners, while 4 x 4 at 2 covers 16 * 4 =
    // 64, so 16 each.
    double texelsPerSample;
    // Exactly 4 texels per corner is not yet finer; 8 is.
    bool finer;
};

// A quad of two triangles over the whole image: four distinct corners.
const FinenessCase FinenessCases[] = {
    {"OneTexelPerCorner", 2, 2, 1.0f, 1.0, false},   {"FourTexelsPerCornerIsTheMost", 4, 4, 1.0f, 4.0, false},
    {"EightTexelsPerCorner", 4, 8, 1.0f, 8.0, true}, {"ALargeImage", 1024, 1024, 1.0f, 262144.0, true},
    {"HalfTheImageEachWay", 4, 8, 0.5f, 2.0, false}, {"TheImageTwiceEachWay", 4, 4, 2.0f, 16.0, true},
};

class FinenessTest : public testing::TestWithParam<FinenessCase> {};

// The list has six corners but four distinct ones, and the count must use the four: a 4 x 8 image
// gives 32 / 4 = 8, where dividing by six would give about 5.33. The image's colour plays no part
// in the expected values.
TEST_P(FinenessTest, CountsTheTexelsCoveredForEachCorner) {
    const RgbaImage image = OneColour(GetParam().width, GetParam().height, {255, 255, 255, 255});
    TextureSampling sampling;
    sampling.transform.scale[0] = GetParam().scale;
    sampling.transform.scale[1] = GetParam().scale;
    // Each shared corner given again for its second triangle, as a reader gives them.
    const std::vector<TextureCoordinate> corners = {{0, 0}, {0, 1}, {1, 1}, {0, 0}, {1, 1}, {1, 0}};
    EXPECT_NEAR(TexelsPerSample(image, sampling, corners), GetParam().texelsPerSample, 1e-9);
    EXPECT_EQ(ImageIsFinerThanMesh(image, sampling, corners), GetParam().finer);
}

INSTANTIATE_TEST_SUITE_P(Data, FinenessTest, testing::ValuesIn(FinenessCases), NameOfCase<FinenessCase>);

}  // namespace
