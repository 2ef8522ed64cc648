/*
 * Writes control characters as visible escapes, in a single name or in all that passes through a
 * stream. The stream buffer sets up no storage of its own, so each character arrives at overflow
 * and goes on to the buffer it replaced.
 */
#include "MessageText.h"

#include <cstdio>

namespace {

bool IsControl(unsigned char c) {
    return c < 0x20 || c == 0x7f;
}

std::string Escape(unsigned char c) {
    // Room for the backslash, the x, two digits and the closing zero.
    char text[5];
    std::snprintf(text, sizeof text, "\\x%02x", c);
    return text;
}

}  // namespace

std::string ShowName(const std::string& name) {
    std::string shown;
    for (const char c : name) {
        shown += IsControl(static_cast<unsigned char>(c)) ? Escape(static_cast<unsigned char>(c)) : std::string(1, c);
    }
    return shown;
}

// Installing this buffer returns the one it replaces, which the destructor puts back.
EscapingStreamBuffer::EscapingStreamBuffer(std::ostream& stream) : m_stream(stream), m_target(stream.rdbuf(this)) {}

EscapingStreamBuffer::~EscapingStreamBuffer() {
    m_stream.rdbuf(m_target);
}

EscapingStreamBuffer::int_type EscapingStreamBuffer::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof())) {
        return traits_type::not_eof(c);
    }
    const unsigned char byte = static_cast<unsigned char>(traits_type::to_char_type(c));
    if (byte == '\n' || !IsControl(byte)) {
        return m_target->sputc(static_cast<char>(byte));
    }
    const std::string escaped = Escape(byte);
    const std::streamsize size = static_cast<std::streamsize>(escaped.size());
    return m_target->sputn(escaped.data(), size) == size ? c : traits_type::eof();
}

int EscapingStreamBuffer::sync() {
    return m_target->pubsync();
}
