// The game's binary data files (meshes, effects, materials) are read the same way: one
// fopen_s in "rb", the size from the end, one fread of the whole file into one block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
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

// A file image with the places of its parts, as the walk of its format found them (one of
// the walks of Graphics/DataFormats.h): the block and what points into it go together, so
// that nothing keeps a pointer into a block it does not hold. The reader hands it to the step
// that consumes it, which releases it; moving it moves the block's ownership and leaves the
// block where it is, so the parts stay valid. An empty one stands for "none".
template <typename Parts>
class LocatedImage {
public:
    using Walk = std::string (*)(const uint8_t* image, size_t size, Parts& parts);

    LocatedImage() = default;
    // Walks `image`: a well-formed one is kept with its parts; a malformed one is reported
    // once, naming `pathForReports` and the problem, and released, so that nothing is read
    // from it; none stays none silently.
    LocatedImage(FileImage image, Walk walk, const char* pathForReports) {
        Parts parts;
        if (image && !ReportIfMalformed(walk(image.bytes.get(), image.size, parts), pathForReports)) {
            m_image = std::move(image);
            m_parts = parts;
        }
    }

    // What is moved from is left none, so that no parts outlive the block's ownership.
    LocatedImage(LocatedImage&& other) noexcept
        : m_image(std::exchange(other.m_image, FileImage())), m_parts(std::exchange(other.m_parts, Parts())) {}
    LocatedImage& operator=(LocatedImage&& other) noexcept {
        m_image = std::exchange(other.m_image, FileImage());
        m_parts = std::exchange(other.m_parts, Parts());
        return *this;
    }

    explicit operator bool() const { return static_cast<bool>(m_image); }
    const Parts& GetParts() const { return m_parts; }
    const uint8_t* GetBytes() const { return m_image.bytes.get(); }
    size_t GetSize() const { return m_image.size; }

private:
    FileImage m_image;
    Parts m_parts;
};

// The paths of the data files that could not be opened since the last call, each once, in
// the order first met; the list starts again empty. The scene says in one report what it
// went without, where each loader on its own stays silent.
std::vector<std::string> TakeUnopenedDataFiles();
void ForgetUnopenedDataFilesForTests();
