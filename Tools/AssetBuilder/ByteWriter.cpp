#include "ByteWriter.h"

#include <cstring>

static_assert(sizeof(float) == 4, "the formats store IEEE 754 single-precision floats");

void ByteWriter::WriteUnsigned8(uint8_t value) {
    m_bytes.push_back(value);
}

void ByteWriter::WriteUnsigned32(uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        m_bytes.push_back(static_cast<uint8_t>(value >> shift));
    }
}

void ByteWriter::WriteSigned32(int32_t value) {
    WriteUnsigned32(static_cast<uint32_t>(value));
}

void ByteWriter::WriteFloat32(float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    WriteUnsigned32(bits);
}

void ByteWriter::WriteText(const std::string& text) {
    m_bytes.insert(m_bytes.end(), text.begin(), text.end());
    m_bytes.push_back(0);
}
