// Appends the fields of the game's binary formats to a byte block, little-endian whatever
// the host, so that the output is the same on every machine; the fixed-size records come
// from the writers of Graphics/DataFormats.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using ByteBlock = std::vector<uint8_t>;

class ByteWriter {
public:
    void WriteUnsigned8(uint8_t value);
    void WriteUnsigned32(uint32_t value);
    void WriteBytes(const uint8_t* bytes, size_t count);
    // The text's bytes, then one NUL.
    void WriteText(const std::string& text);

    const ByteBlock& GetBytes() const { return m_bytes; }

private:
    ByteBlock m_bytes;
};
