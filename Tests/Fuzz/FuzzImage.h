// Shared by the fuzz targets of the data-file readers.
#pragma once

#include "FuzzExpect.h"
#include "Graphics/DataFile.h"
#include "Platform/Testing.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// The input in a block of exactly its size, as the reader would have it, so that a read
// beyond the image shows under AddressSanitizer.
inline FileImage ImageOfInput(const uint8_t* data, size_t size) {
    FileImage image;
    image.size = size;
    image.bytes.reset(new uint8_t[size]);
    if (size != 0) {
        std::memcpy(image.bytes.get(), data, size);
    }
    return image;
}

// Reports of malformed images go to recorded boxes in test mode, never to real dialogs;
// every input starts with the records cleared.
inline void StartInputInTestMode() {
    Testing::Reset();
}

inline size_t ReportsMade() {
    return Testing::MessageBoxesShown().size();
}
