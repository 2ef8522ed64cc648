// The decoder of base-colour images: any bytes give either an image within the budget whose
// texels fill it, or a refusal that names the image and leaves it empty. A decoded image is
// then sampled and baked at coordinates, wrap modes and a transform taken from the input's last
// bytes (which PNG and JPEG ignore after their end), not a number and out of range included.
// For half the inputs the CRCs of a PNG's chunks are made right first, so that mutations reach
// the decoding of the chunks rather than stop at their checksums.
#include "FuzzExpect.h"
#include "Texture/BaseColourBake.h"
#include "Texture/ImageDecoder.h"

#include <zlib.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The input's last bytes as the values of the sampling, read from the end backwards.
class TailReader {
public:
    TailReader(const uint8_t* data, size_t size) : m_data(data), m_left(size) {}

    uint8_t Byte() { return m_left == 0 ? 0 : m_data[--m_left]; }

    float Float() {
        uint8_t bytes[4] = {Byte(), Byte(), Byte(), Byte()};
        float value;
        std::memcpy(&value, bytes, sizeof value);
        return value;
    }

private:
    const uint8_t* m_data;
    size_t m_left;
};

TextureWrap WrapOf(uint8_t byte) {
    const TextureWrap wraps[] = {TextureWrap::Repeat, TextureWrap::MirroredRepeat, TextureWrap::ClampToEdge};
    return wraps[byte % 3];
}

uint32_t ReadBigEndian32(const uint8_t* bytes) {
    return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | uint32_t{bytes[3]};
}

void CorrectPngChecksums(std::vector<uint8_t>& bytes) {
    const uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (bytes.size() < sizeof signature || std::memcmp(bytes.data(), signature, sizeof signature) != 0) {
        return;
    }
    size_t chunk = sizeof signature;
    while (bytes.size() - chunk >= 12 && ReadBigEndian32(&bytes[chunk]) <= bytes.size() - chunk - 12) {
        const uint32_t length = ReadBigEndian32(&bytes[chunk]);
        const uLong checksum = crc32(crc32(0, nullptr, 0), &bytes[chunk + 4], length + 4);
        for (int i = 0; i < 4; ++i) {
            bytes[chunk + 8 + length + i] = static_cast<uint8_t>(checksum >> (24 - 8 * i));
        }
        chunk += 12 + size_t{length};
    }
}

void ExpectDecodedImageWithinBudget(const RgbaImage& image) {
    FUZZ_EXPECT(image.width >= 1 && image.height >= 1);
    FUZZ_EXPECT(image.width <= MaxImageSide && image.height <= MaxImageSide);
    FUZZ_EXPECT(uint64_t{image.width} * image.height <= MaxImageTexels);
    FUZZ_EXPECT(image.texels.size() == size_t{image.width} * image.height * 4);
}

void SampleAndBake(const RgbaImage& image, TailReader& tail) {
    TextureSampling sampling;
    sampling.wrapU = WrapOf(tail.Byte());
    sampling.wrapV = WrapOf(tail.Byte());
    sampling.vFromBottom = (tail.Byte() & 1) != 0;
    sampling.transform.offset[0] = tail.Float();
    sampling.transform.offset[1] = tail.Float();
    sampling.transform.rotation = tail.Float();
    sampling.transform.scale[0] = tail.Float();
    sampling.transform.scale[1] = tail.Float();
    // Factors as readers give them: from 0 to 1.
    const float factor[4] = {tail.Byte() / 255.0f, tail.Byte() / 255.0f, tail.Byte() / 255.0f, tail.Byte() / 255.0f};
    std::vector<TextureCoordinate> corners(6);
    for (TextureCoordinate& corner : corners) {
        corner.u = tail.Float();
        corner.v = tail.Float();
    }
    FUZZ_EXPECT(BakeBaseColour(image, sampling, factor, corners).size() == corners.size());
    const double texelsPerSample = TexelsPerSample(image, sampling, corners);
    FUZZ_EXPECT(texelsPerSample >= 0.0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A block of exactly the input's size, so that a read beyond it shows under AddressSanitizer.
    std::vector<uint8_t> bytes(data, data + size);
    if (size != 0 && data[size - 1] % 2 == 0) {
        CorrectPngChecksums(bytes);
    }
    RgbaImage image;
    std::string error;
    const bool decoded = DecodeImage(bytes.data(), bytes.size(), "fuzz.img", image, error);
    if (!decoded) {
        FUZZ_EXPECT(error.rfind("the image 'fuzz.img' ", 0) == 0);
        FUZZ_EXPECT(image.width == 0 && image.height == 0 && image.texels.empty());
        return 0;
    }
    FUZZ_EXPECT(error.empty());
    ExpectDecodedImageWithinBudget(image);
    TailReader tail(data, size);
    SampleAndBake(image, tail);
    return 0;
}
