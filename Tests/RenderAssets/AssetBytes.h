// Builds the bytes of mesh, effect and material files for the tests, field by field.
#pragma once

#include "Graphics/DataFile.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

// Lowest byte first, whatever the byte order of the machine: 0x01020304 becomes 04 03 02 01.
inline void Append32(Bytes& bytes, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        bytes.push_back(static_cast<uint8_t>(value >> shift));
    }
}

inline void AppendFloat(Bytes& bytes, float value) {
    uint32_t bits;
    // Copies the bit pattern rather than converting the value: 1.0f is 0x3F800000 and is stored as
    // 00 00 80 3F.
    std::memcpy(&bits, &value, sizeof bits);
    Append32(bytes, bits);
}

// The text and its NUL.
inline void AppendText(Bytes& bytes, const std::string& text) {
    bytes.insert(bytes.end(), text.begin(), text.end());
    bytes.push_back(0);
}

struct TestVertex {
    float x, y, z;
    uint8_t r, g, b, a;
};

// The vertex and index counts alone; counts that claim more than follows make the faults.
inline Bytes MeshHeaderBytes(uint32_t vertexCount, uint32_t indexCount) {
    Bytes bytes;
    Append32(bytes, vertexCount);
    Append32(bytes, indexCount);
    return bytes;
}

// Header, vertices, then indices, without padding. A vertex takes 16 bytes and an index 4, so
// three of each give 8 + 48 + 12 = 68.
inline Bytes MeshBytes(const std::vector<TestVertex>& vertices, const std::vector<uint32_t>& indices) {
    Bytes bytes = MeshHeaderBytes(static_cast<uint32_t>(vertices.size()), static_cast<uint32_t>(indices.size()));
    for (const TestVertex& v : vertices) {
        AppendFloat(bytes, v.x);
        AppendFloat(bytes, v.y);
        AppendFloat(bytes, v.z);
        bytes.insert(bytes.end(), {v.r, v.g, v.b, v.a});
    }
    for (uint32_t index : indices) {
        Append32(bytes, index);
    }
    return bytes;
}

// The 68-byte file of one triangle.
inline Bytes OneTriangleMeshBytes() {
    return MeshBytes({{-1, -1, 0, 255, 0, 0, 255}, {1, -1, 0, 0, 255, 0, 255}, {0, 1, 0, 0, 0, 255, 255}}, {0, 1, 2});
}

// Two NUL-terminated paths and one flag byte: paths of 1 character each make 5 bytes.
inline Bytes EffectBytes(const std::string& vertexShaderPath, const std::string& fragmentShaderPath, uint8_t flags) {
    Bytes bytes;
    AppendText(bytes, vertexShaderPath);
    AppendText(bytes, fragmentShaderPath);
    bytes.push_back(flags);
    return bytes;
}

struct TestUniform {
    std::string name;
    float values[4];
    uint8_t valueCount;
    int32_t storedLocation = 0x5A5A5A5A;  // never used by the load
};

// The path, a count byte, one 24-byte record per uniform, then the names. The count is a single
// byte, so pass at most 255 uniforms.
inline Bytes MaterialBytes(const std::string& effectPath, const std::vector<TestUniform>& uniforms) {
    Bytes bytes;
    AppendText(bytes, effectPath);
    bytes.push_back(static_cast<uint8_t>(uniforms.size()));
    for (const TestUniform& u : uniforms) {
        // All four values are written even when valueCount is smaller, which keeps the record size
        // fixed.
        for (float value : u.values) {
            AppendFloat(bytes, value);
        }
        Append32(bytes, static_cast<uint32_t>(u.storedLocation));
        // After 16 bytes of values and 4 of location, valueCount lands at offset 21 of the record.
        bytes.insert(bytes.end(), {0xEE, u.valueCount, 0xEE, 0xEE});
    }
    // Names follow in record order, the only link between a name and its record.
    for (const TestUniform& u : uniforms) {
        AppendText(bytes, u.name);
    }
    return bytes;
}

// Adds no NUL, unlike AppendText.
inline Bytes TextBytes(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

inline FileImage ImageOf(const Bytes& bytes) {
    FileImage image;
    image.size = bytes.size();
    image.bytes.reset(new uint8_t[bytes.size()]);
    // An empty vector may have a null data pointer, which memcpy must not be given.
    if (!bytes.empty()) {
        std::memcpy(image.bytes.get(), bytes.data(), bytes.size());
    }
    return image;
}

inline void WriteBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
