/*
 * Picks a decoder for an image by its first bytes and runs it in two passes. DecodeImage looks the
 * bytes up in one table; no match, or a match without a reader, ends there with a message. For PNG
 * and JPEG the header is read first and its size held against the budget and the byte count, and
 * only then is the texel buffer allocated and filled. The helpers write just the rest of a
 * sentence into `problem`; DecodeImage puts the image's name before it and empties the image on
 * failure.
 */
#include "Texture/ImageDecoder.h"

#include "Texture/ImageCodecs.h"

#include <cstring>

namespace {

enum class ImageReader { Png, Jpeg, None };

constexpr char ExportAsPngOrJpeg[] = "export the texture as PNG or JPEG";
constexpr char ExportWithoutCompression[] =
    "export the texture as PNG or JPEG, or make the model without GPU texture compression";

// A kind of image by the bytes it begins with, at `offset` (WebP and the ISO media files name
// themselves after a size field); the first entry that matches names the bytes.
struct ImageKind {
    const char* name;
    size_t offset;
    const char* signature;
    size_t signatureLength;
    ImageReader reader;
    const char* wayOut;  // for the kinds that are refused
};

// sizeof counts zeros inside the text, where strlen would stop, and one is taken off for the
// terminator: "II*\0" gives 5 - 1 = 4 bytes. The argument must be a string literal, as a pointer
// would give the pointer's own size.
#define SIGNATURE(text) text, sizeof(text) - 1

// clang-format off
const ImageKind ImageKinds[] = {
    {"PNG",             0, SIGNATURE("\x89PNG\r\n\x1A\n"),         ImageReader::Png,  nullptr},
    {"JPEG",            0, SIGNATURE("\xFF\xD8\xFF"),              ImageReader::Jpeg, nullptr},
    {"KTX2",            0, SIGNATURE("\xABKTX 20\xBB\r\n\x1A\n"),  ImageReader::None, ExportWithoutCompression},
    {"KTX",             0, SIGNATURE("\xABKTX 11\xBB\r\n\x1A\n"),  ImageReader::None, ExportWithoutCompression},
    {"DDS",             0, SIGNATURE("DDS "),                      ImageReader::None, ExportWithoutCompression},
    {"WebP",            8, SIGNATURE("WEBP"),                      ImageReader::None, ExportAsPngOrJpeg},
    {"AVIF",            4, SIGNATURE("ftypavi"),                   ImageReader::None, ExportAsPngOrJpeg},
    {"HEIF",            4, SIGNATURE("ftyphei"),                   ImageReader::None, ExportAsPngOrJpeg},
    {"HEIF",            4, SIGNATURE("ftypmif1"),                  ImageReader::None, ExportAsPngOrJpeg},
    {"JPEG XL",         0, SIGNATURE("\xFF\x0A"),                  ImageReader::None, ExportAsPngOrJpeg},
    {"JPEG XL",         0, SIGNATURE("\0\0\0\x0CJXL \r\n\x87\n"),  ImageReader::None, ExportAsPngOrJpeg},
    {"JPEG 2000",       0, SIGNATURE("\0\0\0\x0CjP  \r\n\x87\n"),  ImageReader::None, ExportAsPngOrJpeg},
    {"JPEG 2000",       0, SIGNATURE("\xFF\x4F\xFF\x51"),          ImageReader::None, ExportAsPngOrJpeg},
    {"GIF",             0, SIGNATURE("GIF8"),                      ImageReader::None, ExportAsPngOrJpeg},
    {"TIFF",            0, SIGNATURE("II*\0"),                     ImageReader::None, ExportAsPngOrJpeg},
    {"TIFF",            0, SIGNATURE("MM\0*"),                     ImageReader::None, ExportAsPngOrJpeg},
    {"OpenEXR",         0, SIGNATURE("\x76\x2F\x31\x01"),          ImageReader::None, ExportAsPngOrJpeg},
    {"Radiance HDR",    0, SIGNATURE("#?RADIANCE"),                ImageReader::None, ExportAsPngOrJpeg},
    {"Radiance HDR",    0, SIGNATURE("#?RGBE"),                    ImageReader::None, ExportAsPngOrJpeg},
    {"Photoshop",       0, SIGNATURE("8BPS"),                      ImageReader::None, ExportAsPngOrJpeg},
    {"QOI",             0, SIGNATURE("qoif"),                      ImageReader::None, ExportAsPngOrJpeg},
    {"BMP",             0, SIGNATURE("BM"),                        ImageReader::None, ExportAsPngOrJpeg},
    // Basis Universal's own files begin with two letters only, so it is tried last.
    {"Basis Universal", 0, SIGNATURE("sB"),                        ImageReader::None, ExportWithoutCompression},
};
// clang-format on

#undef SIGNATURE

const ImageKind* FindImageKind(const uint8_t* bytes, size_t size) {
    for (const ImageKind& kind : ImageKinds) {
        // The length is tested first so that memcmp stays within the bytes: WebP needs 8 + 4 = 12.
        // Bytes too short for one entry can still match a shorter one.
        if (size >= kind.offset + kind.signatureLength &&
            std::memcmp(bytes + kind.offset, kind.signature, kind.signatureLength) == 0) {
            return &kind;
        }
    }
    return nullptr;
}

std::string DescribeBudget() {
    return "at most " + std::to_string(MaxImageSide) + " texels on a side and " + std::to_string(MaxImageTexels) +
           " texels in all (8192 x 8192)";
}

std::string DescribeSize(const ImageHeader& header) {
    return std::to_string(header.width) + " x " + std::to_string(header.height) + " texels";
}

bool CheckHeaderAgainstLimits(const ImageHeader& header, size_t size, std::string& problem) {
    // A zero side makes a product of 0 and would pass the budget below, so it needs its own test.
    if (header.width == 0 || header.height == 0) {
        problem = "cannot be read: its header gives it no texels (" + DescribeSize(header) + ")";
        return false;
    }
    // Neither test covers the other: 16384 x 4096 is exactly the budget and passes, 16384 x 4097
    // fails by its product, 16385 x 1 by its side. One factor is widened first because the product
    // of two 32-bit numbers can wrap in 32 bits.
    if (header.width > MaxImageSide || header.height > MaxImageSide ||
        uint64_t{header.width} * header.height > MaxImageTexels) {
        problem = "is " + DescribeSize(header) + ", more than the builder decodes (" + DescribeBudget() +
                  "): scale it down, the mesh shows it only at its corners";
        return false;
    }
    // A lower bound worked out by the header readers, so passing it does not prove the file whole;
    // the decoders find later damage. An 8-bit RGBA PNG of 8192 x 8192 must have at least 260,176
    // bytes.
    if (size < header.minimumFileSize) {
        problem = "claims " + DescribeSize(header) + ", which its " + std::to_string(size) +
                  " bytes cannot hold: it is cut short or damaged";
        return false;
    }
    return true;
}

// `reader` must not be None, which would take the JPEG branch; DecodeImage turns those kinds away
// first.
bool DecodeKnownImage(ImageReader reader, const uint8_t* bytes, size_t size, RgbaImage& image, std::string& problem) {
    ImageHeader header;
    const bool headerRead = reader == ImageReader::Png ? ReadPngHeader(bytes, size, header, problem)
                                                       : ReadJpegHeader(bytes, size, header, problem);
    // A failed read has already set `problem` and may leave the header unfilled, so the limits are
    // not tested after it.
    if (!headerRead || !CheckHeaderAgainstLimits(header, size, problem)) {
        return false;
    }
    // The decoders write through a raw pointer, so the buffer must have its full size beforehand.
    // Both compare the size their library reads with `header` before they write a row, which keeps
    // the rows within it.
    image.texels.assign(size_t{header.width} * header.height * 4, 0);
    const bool decoded = reader == ImageReader::Png
                             ? DecodePngTexels(bytes, size, header, image.texels.data(), problem)
                             : DecodeJpegTexels(bytes, size, header, image.texels.data(), problem);
    if (!decoded) {
        return false;
    }
    // Set last, so that the image has a size only once its texels are complete.
    image.width = header.width;
    image.height = header.height;
    return true;
}

}  // namespace

std::string NameImageKind(const uint8_t* bytes, size_t size) {
    const ImageKind* kind = FindImageKind(bytes, size);
    return kind == nullptr ? std::string() : kind->name;
}

bool DecodeImage(const uint8_t* bytes, size_t size, const std::string& name, RgbaImage& image, std::string& error) {
    // Cleared before the lookup, so that the two early refusals also return an empty image and
    // nothing of an earlier one survives.
    image = RgbaImage();
    const std::string subject = "the image '" + name + "' ";
    const ImageKind* kind = FindImageKind(bytes, size);
    if (kind == nullptr) {
        error = subject + "is of no kind the builder knows (it reads PNG and JPEG): " + ExportAsPngOrJpeg;
        return false;
    }
    if (kind->reader == ImageReader::None) {
        error = subject + "is " + kind->name + ", which the builder does not read: " + kind->wayOut;
        return false;
    }
    std::string problem;
    if (!DecodeKnownImage(kind->reader, bytes, size, image, problem)) {
        // The decoder may have stopped midway, with the buffer allocated and some rows written.
        image = RgbaImage();
        error = subject + problem;
        return false;
    }
    return true;
}

void IgnoreImageAlpha(RgbaImage& image) {
    // Alpha is the fourth byte of each texel, hence the start at 3; an empty image is left as it
    // is.
    for (size_t i = 3; i < image.texels.size(); i += 4) {
        image.texels[i] = 255;
    }
}
