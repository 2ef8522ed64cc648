/*
 * Cuts text into numbered lines of words and turns words into numbers. TextLineReader does the
 * cutting, one SplitLine call per line, and SplitIntoLines merely collects what it returns. The
 * encoding check is separate and belongs before the splitting, which does not look for UTF-16
 * itself. The parsers report success by their result, and may have written to their output even
 * when they refuse.
 */
#include "TextLines.h"

#include <charconv>
#include <cmath>

namespace {

constexpr char Utf8ByteOrderMark[] = "\xEF\xBB\xBF";

// A text shorter than the prefix compares unequal, so no length check is needed first.
bool StartsWith(const std::string& text, const char* prefix, size_t length) {
    return text.compare(0, length, prefix, length) == 0;
}

// The blanks of the "C" locale, apart from the newline that ends a line.
bool IsBlank(char c) {
    // Counting '\r' as a blank lets files with Windows line ends split into the same words.
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// One line, from `at` to its newline or the end of the text, and where the next one begins.
size_t SplitLine(const std::string& text, size_t at, TextLine& line) {
    const size_t newline = text.find('\n', at);
    const size_t end = newline == std::string::npos ? text.size() : newline;
    size_t i = at;
    // A '#' ends a word as well as a line's content: "red#1" gives the single word "red".
    while (i < end && text[i] != '#') {
        if (IsBlank(text[i])) {
            ++i;
            continue;
        }
        const size_t start = i;
        while (i < end && !IsBlank(text[i]) && text[i] != '#') {
            ++i;
        }
        if (line.words.size() < MaxLineWords) {
            line.words.emplace_back(text, start, i - start);
        }
        ++line.wordCount;
    }
    // For a last line without a newline this is one past the text's size, which is why Next
    // compares with < and not !=.
    return end + 1;
}

}  // namespace

// Keeps a reference to the text, which must outlive the reader.
TextLineReader::TextLineReader(const std::string& text)
    : m_text(text), m_at(StartsWith(text, Utf8ByteOrderMark, 3) ? 3 : 0) {}

bool TextLineReader::Next(TextLine& line) {
    while (m_at < m_text.size()) {
        line = TextLine();
        // Counted before blank lines are skipped, so the numbers match those in an editor.
        line.number = ++m_number;
        m_at = SplitLine(m_text, m_at, line);
        if (!line.words.empty()) {
            return true;
        }
    }
    return false;
}

std::vector<TextLine> SplitIntoLines(const std::string& text) {
    std::vector<TextLine> lines;
    TextLineReader reader(text);
    TextLine line;
    while (reader.Next(line)) {
        // The moved-from line can be used again because Next assigns a fresh one before filling
        // it.
        lines.push_back(std::move(line));
    }
    return lines;
}

bool CheckTextEncoding(const std::string& text, const std::string& path, std::string& error) {
    // UTF-16 shows by its byte-order mark, or without one by the NUL beside each ASCII letter.
    const bool utf16 = StartsWith(text, "\xFF\xFE", 2) || StartsWith(text, "\xFE\xFF", 2) ||
                       (text.size() >= 2 && (text[0] == '\0' || text[1] == '\0'));
    if (utf16) {
        error = path + ": the text is UTF-16; save it as UTF-8";
    }
    return !utf16;
}


bool ParseFloat(const std::string& word, float& value) {
    const char* end = word.data() + word.size();
    const std::from_chars_result result = std::from_chars(word.data(), end, value);
    // "1.5x" stops short of `end`, and "nan" parses but is not finite. A leading '+' is refused
    // too, as from_chars does not take one.
    return result.ec == std::errc() && result.ptr == end && std::isfinite(value);
}

bool ParseUnsigned(const std::string& word, unsigned& value) {
    const char* end = word.data() + word.size();
    const std::from_chars_result result = std::from_chars(word.data(), end, value);
    // A minus sign or a number too large for unsigned is an error here, not a wrapped value.
    return result.ec == std::errc() && result.ptr == end;
}

bool ParseColourLine(const TextLine& line, const std::string& path, float (&colour)[4], std::string& error) {
    // Needs the keyword in words[0]; with no words at all the subtraction would wrap.
    const size_t valueCount = line.words.size() - 1;
    bool valid = valueCount == 3 || valueCount == 4;
    colour[3] = 1.0f;
    // Testing `valid` first keeps a line with five or more values from writing past colour[3].
    for (size_t i = 0; valid && i < valueCount; ++i) {
        valid = ParseFloat(line.words[1 + i], colour[i]) && colour[i] >= 0.0f && colour[i] <= 1.0f;
    }
    if (!valid) {
        error = DescribeLineProblem(path, line.number,
                                    "'" + line.words[0] + "' takes three or four numbers from 0 to 1");
    }
    return valid;
}

std::string DescribeLineProblem(const std::string& path, int line, const std::string& problem) {
    return path + ":" + std::to_string(line) + ": " + problem;
}
