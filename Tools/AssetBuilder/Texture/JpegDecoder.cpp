// JPEG through libjpeg (libjpeg-turbo), baseline and progressive, grey or colour, as 8-bit RGBA.
// CMYK and YCCK JPEGs are refused: without the colour profile of the press they were made for,
// any conversion to screen colours is a guess, and textures are not made that way.
#include "Texture/ImageCodecs.h"

#include <cstdio>

#include <jpeglib.h>

#include <csetjmp>
#include <cstring>

namespace {

// A progressive JPEG may hold any number of scans, each a pass over the whole image: a small
// file of many thousands would take minutes. Encoders write about ten.
constexpr int JpegLargestScanCount = 500;
// libjpeg's own working memory, above the texels: a progressive image keeps every coefficient
// (two bytes per texel and channel), 384 MiB for the largest image of the budget.
constexpr long JpegLargestWorkingMemory = 512l << 20;
// A Huffman-coded scan codes each 8 x 8 block's first coefficient in at least one bit, and a
// block of a channel sampled at a quarter of the resolution covers at most 32 x 32 texels.
constexpr uint64_t JpegLeastTexelsPerBit = 32 * 32;

enum class JpegFrame { Read, Arithmetic, Lossless, Hierarchical, NotAFrame };

// The start-of-frame markers (0xC0 to 0xCF, but for the three that are tables) by what
// libjpeg makes of them.
JpegFrame FrameOfMarker(uint8_t marker) {
    switch (marker) {
    case 0xC0:  // baseline
    case 0xC1:  // extended sequential
    case 0xC2:  // progressive
        return JpegFrame::Read;
    case 0xC9:
    case 0xCA:
        return JpegFrame::Arithmetic;
    case 0xC3:
    case 0xCB:
        return JpegFrame::Lossless;
    case 0xC5:
    case 0xC6:
    case 0xC7:
    case 0xCD:
    case 0xCE:
    case 0xCF:
        return JpegFrame::Hierarchical;
    default:
        return JpegFrame::NotAFrame;
    }
}

uint16_t ReadBigEndian16(const uint8_t* bytes) {
    return static_cast<uint16_t>(bytes[0] << 8 | bytes[1]);
}

bool IsStandaloneMarker(uint8_t marker) {
    return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7);
}

// The start of frame's segment: the segments before it are stepped over by their lengths.
bool FindJpegFrame(const uint8_t* bytes, size_t size, size_t& segment, uint8_t& marker, std::string& problem) {
    size_t position = 2;  // after the start-of-image marker
    for (;;) {
        if (position >= size || bytes[position] != 0xFF) {
            problem = "cannot be read: its headers end before the frame header (SOF)";
            return false;
        }
        while (position < size && bytes[position] == 0xFF) {
            ++position;  // fill bytes
        }
        if (position >= size) {
            continue;
        }
        marker = bytes[position++];
        if (IsStandaloneMarker(marker)) {
            continue;
        }
        if (marker == 0xDA || marker == 0xD9 || size - position < 2 || ReadBigEndian16(bytes + position) < 2 ||
            ReadBigEndian16(bytes + position) > size - position) {
            problem = "cannot be read: its headers end before the frame header (SOF)";
            return false;
        }
        if (FrameOfMarker(marker) != JpegFrame::NotAFrame) {
            segment = position;
            return true;
        }
        position += ReadBigEndian16(bytes + position);
    }
}

bool CheckJpegFrameKind(JpegFrame frame, uint8_t precision, uint8_t channels, std::string& problem) {
    const char* refused = frame == JpegFrame::Lossless       ? "a lossless JPEG"
                          : frame == JpegFrame::Hierarchical ? "a hierarchical JPEG"
                          : precision != 8                   ? "a JPEG of other than 8 bits per channel"
                          : channels == 4                    ? "a CMYK JPEG"
                          : channels != 1 && channels != 3   ? "a JPEG of other than 1 or 3 channels"
                                                             : nullptr;
    if (refused != nullptr) {
        problem =
            std::string("is ") + refused +
            ", which the builder does not read: save it as an RGB or grey JPEG (baseline or progressive) or a PNG";
    }
    return refused == nullptr;
}

// libjpeg's complaints, kept for the message, and the way out of it: libjpeg calls back into
// this and is left by longjmp, so nothing here has a destructor.
struct JpegReading {
    jpeg_error_mgr errors;
    jpeg_progress_mgr progress;
    jmp_buf failure;
    char problem[JMSG_LENGTH_MAX];
};

JpegReading& ReadingOf(j_common_ptr info) {
    return *reinterpret_cast<JpegReading*>(info->err);
}

void FailJpegReading(j_common_ptr info) {
    JpegReading& reading = ReadingOf(info);
    reading.errors.format_message(info, reading.problem);
    longjmp(reading.failure, 1);
}

// Level -1 is a warning of damaged data (a file cut short, a marker where data should be),
// which libjpeg would go past with made-up texels; the other levels are traces, not printed.
void FailJpegReadingOnWarning(j_common_ptr info, int level) {
    if (level < 0) {
        FailJpegReading(info);
    }
}

void PrintNothing(j_common_ptr) {}

void LimitJpegScans(j_common_ptr info) {
    const j_decompress_ptr decompress = reinterpret_cast<j_decompress_ptr>(info);
    if (decompress->input_scan_number > JpegLargestScanCount) {
        JpegReading& reading = ReadingOf(info);
        std::snprintf(reading.problem, sizeof reading.problem, "it holds more than %d scans", JpegLargestScanCount);
        longjmp(reading.failure, 1);
    }
}

// The part that libjpeg may leave by longjmp: it holds nothing that a jump would skip.
bool ReadJpegRows(jpeg_decompress_struct& info, JpegReading& reading, const uint8_t* bytes, size_t size,
                  const ImageHeader& header, uint8_t* texels) {
    if (setjmp(reading.failure) != 0) {
        return false;
    }
    jpeg_create_decompress(&info);
    info.mem->max_memory_to_use = JpegLargestWorkingMemory;
    info.progress = &reading.progress;
    jpeg_mem_src(&info, bytes, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    if (info.image_width != header.width || info.image_height != header.height) {
        std::snprintf(reading.problem, sizeof reading.problem, "its frame header changed between two reads");
        return false;
    }
    info.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    if (info.output_width != header.width || info.output_height != header.height || info.output_components != 4) {
        std::snprintf(reading.problem, sizeof reading.problem, "libjpeg gives texels of another size than RGBA");
        return false;
    }
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = texels + size_t{info.output_scanline} * header.width * 4;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    return true;
}

}  // namespace

bool ReadJpegHeader(const uint8_t* bytes, size_t size, ImageHeader& header, std::string& problem) {
    size_t segment = 0;
    uint8_t marker = 0;
    if (!FindJpegFrame(bytes, size, segment, marker, problem)) {
        return false;
    }
    // length (2), precision (1), height (2), width (2), channels (1)
    if (ReadBigEndian16(bytes + segment) < 8) {
        problem = "cannot be read: its frame header (SOF) is too short";
        return false;
    }
    const JpegFrame frame = FrameOfMarker(marker);
    if (!CheckJpegFrameKind(frame, bytes[segment + 2], bytes[segment + 7], problem)) {
        return false;
    }
    header.height = ReadBigEndian16(bytes + segment + 3);
    header.width = ReadBigEndian16(bytes + segment + 5);
    // An arithmetic-coded scan has no least cost per block: only the budget holds it.
    const uint64_t leastBits =
        frame == JpegFrame::Arithmetic ? 0 : uint64_t{header.width} * header.height / JpegLeastTexelsPerBit;
    header.minimumFileSize = segment + leastBits / 8;
    return true;
}

bool DecodeJpegTexels(const uint8_t* bytes, size_t size, const ImageHeader& header, uint8_t* texels,
                      std::string& problem) {
    JpegReading reading = {};
    jpeg_decompress_struct info = {};
    info.err = jpeg_std_error(&reading.errors);
    reading.errors.error_exit = FailJpegReading;
    reading.errors.emit_message = FailJpegReadingOnWarning;
    reading.errors.output_message = PrintNothing;
    reading.progress.progress_monitor = LimitJpegScans;
    const bool read = ReadJpegRows(info, reading, bytes, size, header, texels);
    jpeg_destroy_decompress(&info);
    if (!read) {
        problem = std::string("cannot be read: ") + reading.problem;
    }
    return read;
}
