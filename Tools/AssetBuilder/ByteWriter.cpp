/*
 * Appends each field to the end of one growing byte block, so the order of the calls is the layout
 * of the file and nothing is padded or aligned.
 */
#include "ByteWriter.h"

#include "Graphics/DataFormats.h"

void ByteWriter::WriteUnsigned8(uint8_t value) {
    m_bytes.push_back(value);
}

void ByteWriter::WriteUnsigned32(uint32_t value) {
    uint8_t bytes[4];
    WriteLittleEndian32(value, bytes);
    WriteBytes(bytes, sizeof bytes);
}

void ByteWriter::WriteBytes(const uint8_t* bytes, size_t count) {
    m_bytes.insert(m_bytes.end(), bytes, bytes + count);
}

void ByteWriter::WriteText(const std::string& text) {
    m_bytes.insert(m_bytes.end(), text.begin(), text.end());
    m_bytes.push_back(0);
}
