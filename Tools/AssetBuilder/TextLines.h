// The plumbing of the readable source formats: whole files in and out, lines split into
// words with '#' comments dropped, numbers parsed the same way under every locale, and
// problems named "file:line: what".
#pragma once

#include "ByteWriter.h"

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

// The largest file the builder reads: far above any model the game draws, and small enough
// that a file of any size costs bounded memory and time.
constexpr uint64_t MaxReadFileSize = 64ull << 20;

// Only a regular file (a link is followed) of at most MaxReadFileSize bytes is read; its
// size is set. A FIFO, a device or a directory is refused without being opened. A file of
// more than one hard link is read with a warning (see TakeFileWarnings): its other names may
// lie anywhere on the disk, outside the folder that the references are confined to.
bool CheckReadableFile(const std::string& path, uint64_t& size, std::string& error);
// The warnings about the files checked since the last call, each file named once.
std::vector<std::string> TakeFileWarnings();
bool ReadTextFile(const std::string& path, std::string& text, std::string& error);
bool ReadBinaryFile(const std::string& path, ByteBlock& bytes, std::string& error);
// Whole or not at all: the old file stays as it was unless the new one was written in full
// and is on the disk. The new bytes go to a file created new beside it, never through a name
// or a link that is already there, and are renamed over `path`, which replaces a link there
// rather than writing through it.
bool WriteBinaryFile(const std::string& path, const ByteBlock& bytes, std::string& error);
// As WriteBinaryFile, but a regular file (not a link) at `path` that already holds these
// bytes is left as it is, its time included; `changed` says which it was.
bool WriteChangedFile(const std::string& path, const ByteBlock& bytes, bool& changed, std::string& error);

// The whole word must be the number; "1.5x", "" and "inf" are not.
bool ParseFloat(const std::string& word, float& value);
bool ParseUnsigned(const std::string& word, unsigned& value);

// "keyword red green blue [alpha]", each from 0 to 1; alpha is 1 when left out.
bool ParseColourLine(const TextLine& line, const std::string& path, float (&colour)[4], std::string& error);

std::string DescribeLineProblem(const std::string& path, int line, const std::string& problem);
