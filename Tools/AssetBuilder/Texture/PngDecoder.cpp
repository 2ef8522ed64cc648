// PNG through libpng's full interface, whose transforms turn every kind of PNG (palette, grey,
// grey with alpha, 1 to 16 bits, interlaced) into 8-bit RGBA without touching the values'
// colour space: no gamma is applied, whatever gAMA, sRGB or iCCP say.
#include "Texture/ImageCodecs.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr size_t PngSignatureSize = 8;
constexpr size_t PngChunkFrameSize = 12;  // length, type and CRC around each chunk's data
constexpr size_t PngHeaderDataSize = 13;
// Deflate's best case: one 258-byte match in about two bits, a ratio of a little under 1032.
constexpr uint64_t DeflateLargestRatio = 1032;
// A colour profile or a text is not used, and a larger one is refused rather than inflated.
constexpr png_alloc_size_t PngLargestAncillaryChunk = 8u << 20;

uint32_t ReadBigEndian32(const uint8_t* bytes) {
    return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 | uint32_t{bytes[3]};
}

// The colour types PNG defines, with their channels and the bit depths each may have.
// clang-format off
const struct {
    uint8_t colourType;
    unsigned channels;
    uint32_t bitDepths;  // bit n set: n bits per channel allowed
} PngColourTypes[] = {
    {PNG_COLOR_TYPE_GRAY,       1, 1u << 1 | 1u << 2 | 1u << 4 | 1u << 8 | 1u << 16},
    {PNG_COLOR_TYPE_RGB,        3, 1u << 8 | 1u << 16},
    {PNG_COLOR_TYPE_PALETTE,    1, 1u << 1 | 1u << 2 | 1u << 4 | 1u << 8},
    {PNG_COLOR_TYPE_GRAY_ALPHA, 2, 1u << 8 | 1u << 16},
    {PNG_COLOR_TYPE_RGB_ALPHA,  4, 1u << 8 | 1u << 16},
};
// clang-format on

// The channels of a colour type and bit depth that PNG defines; 0 for any other pair.
unsigned ChannelsOfColourType(uint8_t colourType, uint8_t bitDepth) {
    for (const auto& type : PngColourTypes) {
        if (type.colourType == colourType) {
            return bitDepth <= 16 && (type.bitDepths >> bitDepth & 1) != 0 ? type.channels : 0;
        }
    }
    return 0;
}

// The file's bytes as libpng reads them, and where its complaint goes: libpng calls back into
// these and is left by longjmp from the error callback, so nothing here has a destructor.
struct PngReading {
    const uint8_t* bytes;
    size_t size;
    size_t position;
    jmp_buf failure;
    char problem[256];
};

void FailPngReading(png_structp png, png_const_charp message) {
    PngReading* reading = static_cast<PngReading*>(png_get_error_ptr(png));
    std::snprintf(reading->problem, sizeof reading->problem, "%s", message);
    longjmp(reading->failure, 1);
}

void IgnorePngWarning(png_structp, png_const_charp) {}

void ReadPngBytes(png_structp png, png_bytep destination, png_size_t length) {
    PngReading* reading = static_cast<PngReading*>(png_get_io_ptr(png));
    if (length > reading->size - reading->position) {
        png_error(png, "the file ends before the image does");
    }
    std::memcpy(destination, reading->bytes + reading->position, length);
    reading->position += length;
}

// Every kind of PNG as 8-bit RGBA: palettes and grey expanded, a transparent colour (tRNS)
// made alpha, 16 bits rounded to 8, opaque alpha added where there is none.
void AskForRgba(png_structp png, png_infop info) {
    const png_byte colourType = png_get_color_type(png, info);
    const png_byte bitDepth = png_get_bit_depth(png, info);
    const bool transparentColour = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (colourType == PNG_COLOR_TYPE_PALETTE) {
        png_set_palette_to_rgb(png);
    }
    if (colourType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) {
        png_set_expand_gray_1_2_4_to_8(png);
    }
    if (transparentColour) {
        png_set_tRNS_to_alpha(png);
    }
    if (bitDepth == 16) {
        png_set_scale_16(png);
    }
    if ((colourType & PNG_COLOR_MASK_COLOR) == 0) {
        png_set_gray_to_rgb(png);
    }
    if ((colourType & PNG_COLOR_MASK_ALPHA) == 0 && !transparentColour) {
        png_set_add_alpha(png, 0xFFFF, PNG_FILLER_AFTER);
    }
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
}

// The part that libpng may leave by longjmp: it holds nothing that a jump would skip.
bool ReadPngRows(png_structp png, png_infop info, PngReading& reading, const ImageHeader& header, png_bytep* rows) {
    if (setjmp(reading.failure) != 0) {
        return false;
    }
    png_set_read_fn(png, &reading, ReadPngBytes);
    png_set_user_limits(png, MaxImageSide, MaxImageSide);
    png_set_chunk_malloc_max(png, PngLargestAncillaryChunk);
    // A colour profile that libpng finds wrong is a warning, not a failure: it is not used.
    png_set_benign_errors(png, 1);
    png_read_info(png, info);
    if (png_get_image_width(png, info) != header.width || png_get_image_height(png, info) != header.height) {
        png_error(png, "its header changed between two reads");
    }
    AskForRgba(png, info);
    if (png_get_rowbytes(png, info) != size_t{header.width} * 4) {
        png_error(png, "libpng gives rows of another size than RGBA");
    }
    png_read_image(png, rows);
    // The chunks after the texels and the end marker: a file cut short there is cut short.
    png_read_end(png, nullptr);
    return true;
}

}  // namespace

bool ReadPngHeader(const uint8_t* bytes, size_t size, ImageHeader& header, std::string& problem) {
    const size_t headerEnd = PngSignatureSize + PngChunkFrameSize + PngHeaderDataSize;
    if (size < headerEnd || ReadBigEndian32(bytes + PngSignatureSize) != PngHeaderDataSize ||
        std::memcmp(bytes + PngSignatureSize + 4, "IHDR", 4) != 0) {
        problem = "cannot be read: it is a PNG without its header (IHDR)";
        return false;
    }
    const uint8_t* data = bytes + PngSignatureSize + 8;
    header.width = ReadBigEndian32(data);
    header.height = ReadBigEndian32(data + 4);
    const uint8_t bitDepth = data[8];
    const uint8_t colourType = data[9];
    // Checked here, before the texels are allocated, rather than by libpng after.
    const unsigned channels = ChannelsOfColourType(colourType, bitDepth);
    if (channels == 0) {
        problem = "cannot be read: its header gives colour type " + std::to_string(colourType) + " at " +
                  std::to_string(bitDepth) + " bits, which PNG does not define";
        return false;
    }
    if (data[10] != 0 || data[11] != 0 || data[12] > 1) {
        problem = "cannot be read: its header gives a compression, filter or interlace method that PNG does not define";
        return false;
    }
    // Each row holds a filter byte and its texels, packed; no stream holds them in fewer bytes
    // than deflate's best ratio allows, after the header, one data chunk and the end chunk.
    const uint64_t rowBytes = 1 + (uint64_t{header.width} * channels * bitDepth + 7) / 8;
    header.minimumFileSize = headerEnd + 2 * PngChunkFrameSize + rowBytes * header.height / DeflateLargestRatio;
    return true;
}

bool DecodePngTexels(const uint8_t* bytes, size_t size, const ImageHeader& header, uint8_t* texels,
                     std::string& problem) {
    PngReading reading = {bytes, size, 0, {}, {}};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &reading, FailPngReading, IgnorePngWarning);
    png_infop info = png == nullptr ? nullptr : png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        problem = "cannot be read: libpng could not start (out of memory)";
        return false;
    }
    std::vector<png_bytep> rows(header.height);
    for (uint32_t row = 0; row < header.height; ++row) {
        rows[row] = texels + size_t{row} * header.width * 4;
    }
    const bool read = ReadPngRows(png, info, reading, header, rows.data());
    png_destroy_read_struct(&png, &info, nullptr);
    if (!read) {
        problem = std::string("cannot be read: ") + reading.problem;
    }
    return read;
}
