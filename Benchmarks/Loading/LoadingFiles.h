// The generated files of the loading benchmark, in a temporary directory of their own:
// mesh files of 10^3 to 10^7 vertices, and a material with 255 vec4 uniforms whose effect
// program declares and uses every one of them.
#pragma once

#include "Graphics/DataFormats.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

constexpr uint32_t LoadingUniformCount = 255;

// A mesh file of V vertices holds V indices too.
inline size_t MeshFileSize(uint32_t vertexCount) {
    return static_cast<size_t>(MeshImageSize(vertexCount, vertexCount));
}

struct LoadingFiles {
    std::string directory;
    std::string effectPath;
    std::string materialPath;

    std::string MeshPath(uint32_t vertexCount) const;
    bool Write(uint32_t maxVertices);
    void Remove();

private:
    std::vector<std::string> m_written;
    bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);
    bool WriteMesh(uint32_t vertexCount);
    bool WriteMaterial();
};

// The whole file in one uninitialised block and one fread, as plainly as it can be done.
struct RawFile {
    std::unique_ptr<uint8_t[]> bytes;
    size_t size = 0;
};
RawFile ReadWholeFile(const char* path);
// Where the uniform names of a material file image begin.
size_t MaterialNamesOffset(const RawFile& image);
