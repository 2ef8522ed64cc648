// The text of the readable source formats: lines split into words with '#' comments dropped,
// numbers parsed the same way under every locale, and problems named "file:line: what".
// Whole files in and out are Files.h's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The most words of a line that are kept: far more than any keyword takes (an OBJ face takes
// up to MaxFaceCorners corners), and few enough that one line of a 64 MiB file full of words
// costs little memory. The rest are counted, so that a reader can refuse the line by its size.
constexpr size_t MaxLineWords = 4096;

struct TextLine {
    int number = 0;                  // counting from 1, as editors do
    std::vector<std::string> words;  // never empty: blank and comment-only lines are dropped
    size_t wordCount = 0;            // all of the line's words, of which `words` holds the first MaxLineWords
};

// A UTF-8 byte-order mark at the start, as Notepad writes it, is skipped.
std::vector<TextLine> SplitIntoLines(const std::string& text);

// The same lines one at a time, for a reader whose file may hold millions of them: only the
// line in hand costs memory, and a reader that refuses one stops there.
class TextLineReader {
public:
    explicit TextLineReader(const std::string& text);
    // False at the end of the text.
    bool Next(TextLine& line);

private:
    const std::string& m_text;
    size_t m_at;
    int m_number = 0;
};
// False, naming the file, for UTF-16 text, whose words would match no keyword.
bool CheckTextEncoding(const std::string& text, const std::string& path, std::string& error);

// The whole word must be the number; "1.5x", "" and "inf" are not.
bool ParseFloat(const std::string& word, float& value);
bool ParseUnsigned(const std::string& word, unsigned& value);

// "keyword red green blue [alpha]", each from 0 to 1; alpha is 1 when left out.
bool ParseColourLine(const TextLine& line, const std::string& path, float (&colour)[4], std::string& error);

std::string DescribeLineProblem(const std::string& path, int line, const std::string& problem);
