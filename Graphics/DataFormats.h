// The checks of the binary data formats, shared by the game's readers and the asset
// builder so that both reject exactly the same files. Each returns an empty text for a
// well-formed image, or says what is wrong with it. Nothing beyond `size` bytes is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The data files' numbers are little-endian, whatever the machine.
inline uint32_t ReadLittleEndian32(const uint8_t* bytes) {
    return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
           (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

std::string FindMeshImageProblem(const uint8_t* image, size_t size);
std::string FindEffectImageProblem(const uint8_t* image, size_t size);
std::string FindMaterialImageProblem(const uint8_t* image, size_t size);

// The report that a reader makes for a malformed file: names the file and the problem.
std::string DescribeMalformedFile(const char* path, const std::string& problem);
