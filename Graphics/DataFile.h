// The game's binary data files (meshes, effects, materials) are read the same way: one
// fopen_s in "rb", the size from the end, one fread of the whole file into one block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The whole content of a data file in one heap block. The reader hands it to the step
// that consumes it, which releases it; an empty image stands for "none".
struct FileImage {
    std::unique_ptr<uint8_t[]> bytes;
    size_t size = 0;

    explicit operator bool() const { return bytes != nullptr; }
};

// A file that cannot be opened gives an empty image and no report; a short read reports
// "Error reading file" and gives an empty image.
FileImage ReadDataFile(const char* path);

// True for a problem, after one report naming `pathForReports` and the problem.
bool ReportIfMalformed(const std::string& problem, const char* pathForReports);

// Walks an image with one of the walks of Graphics/DataFormats.h: true for a well-formed
// image, whose parts then fill `view`. A malformed one is reported once, naming
// `pathForReports` and the problem, and gives false, so that nothing is read from it; none
// gives false silently.
template <typename View>
bool ViewWellFormedImage(const FileImage& image, std::string (*walk)(const uint8_t*, size_t, View&),
                         const char* pathForReports, View& view) {
    return image && !ReportIfMalformed(walk(image.bytes.get(), image.size, view), pathForReports);
}

// The paths of the data files that could not be opened since the last call, each once, in
// the order first met; the list starts again empty. The scene says in one report what it
// went without, where each loader on its own stays silent.
std::vector<std::string> TakeUnopenedDataFiles();
void ForgetUnopenedDataFilesForTests();
