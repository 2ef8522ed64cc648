// Text from files as the builder's messages show it. A name in a model, a path or a line of a
// source holds whatever bytes its file gives it; a control character among them would move
// the terminal's cursor, recolour or retitle it, or start a line that looks like one of the
// builder's own. Each is shown as \xNN instead, so the message says what the file holds.
#pragma once

#include <ostream>
#include <streambuf>
#include <string>

// Every byte below 0x20, and 0x7f, escaped: for a name set into a message.
std::string ShowName(const std::string& name);

// Stands between a stream and where it writes, escaping as ShowName does all but the
// newlines that end the messages; installed on the builder's output, it holds for every
// message, whatever made it.
class EscapingStreamBuffer : public std::streambuf {
public:
    explicit EscapingStreamBuffer(std::ostream& stream);
    ~EscapingStreamBuffer() override;
    EscapingStreamBuffer(const EscapingStreamBuffer&) = delete;
    EscapingStreamBuffer& operator=(const EscapingStreamBuffer&) = delete;

protected:
    int_type overflow(int_type c) override;
    int sync() override;

private:
    std::ostream& m_stream;
    std::streambuf* m_target;
};
