// The two decoders behind DecodeImage, one per kind read. Each problem they give completes
// the sentence "the image 'NAME' ...".
#pragma once

#include "Texture/ImageDecoder.h"

#include <cstddef>
#include <cstdint>
#include <string>

struct ImageHeader {
    uint32_t width = 0;
    uint32_t height = 0;
    // The fewest bytes in which a file of this kind can hold an image of this size: fewer
    // means the file was cut short or its header lies.
    uint64_t minimumFileSize = 0;
};

// The header alone, read by the builder itself so that nothing is decoded (or allocated by a
// library) before the size is known. False for a malformed header or a variant of the kind
// that the builder does not read (a CMYK JPEG, a lossless JPEG).
bool ReadPngHeader(const uint8_t* bytes, size_t size, ImageHeader& header, std::string& problem);
bool ReadJpegHeader(const uint8_t* bytes, size_t size, ImageHeader& header, std::string& problem);

// The texels of an image whose header passed, into `texels` (already width * height * 4
// bytes). libjpeg's warnings fail the image too: they report damaged or missing data, which it
// would fill in with plausible colours. libpng's concern ancillary chunks (a text, a colour
// profile), which the builder ignores, so they pass.
bool DecodePngTexels(const uint8_t* bytes, size_t size, const ImageHeader& header, uint8_t* texels,
                     std::string& problem);
bool DecodeJpegTexels(const uint8_t* bytes, size_t size, const ImageHeader& header, uint8_t* texels,
                      std::string& problem);
