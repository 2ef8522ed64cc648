// The plumbing of the readable source formats: whole files in and out, lines split into
// words with '#' comments dropped, numbers parsed the same way under every locale, and
// problems named "file:line: what".
#pragma once

#include "ByteWriter.h"

#include <cstdint>
#include <string>
#include <vector>

struct TextLine {
    int number = 0;                  // counting from 1, as editors do
    std::vector<std::string> words;  // never empty: blank and comment-only lines are dropped
};

// A UTF-8 byte-order mark at the start, as Notepad writes it, is skipped.
std::vector<TextLine> SplitIntoLines(const std::string& text);
// False, naming the file, for UTF-16 text, whose words would match no keyword.
bool CheckTextEncoding(const std::string& text, const std::string& path, std::string& error);

// The largest file the builder reads: far above any model the game draws, and small enough
// that a file of any size costs bounded memory and time.
constexpr uint64_t MaxReadFileSize = 64ull << 20;

// Only a regular file (a link is followed) of at most MaxReadFileSize bytes is read; its
// size is set. A FIFO, a device or a directory is refused without being opened.
bool CheckReadableFile(const std::string& path, uint64_t& size, std::string& error);
bool ReadTextFile(const std::string& path, std::string& text, std::string& error);
bool ReadBinaryFile(const std::string& path, ByteBlock& bytes, std::string& error);
// Whole or not at all: the old file stays as it was unless the new one was written in full.
bool WriteBinaryFile(const std::string& path, const ByteBlock& bytes, std::string& error);

// The whole word must be the number; "1.5x", "" and "inf" are not.
bool ParseFloat(const std::string& word, float& value);
bool ParseUnsigned(const std::string& word, unsigned& value);

// "keyword red green blue [alpha]", each from 0 to 1; alpha is 1 when left out.
bool ParseColourLine(const TextLine& line, const std::string& path, float (&colour)[4], std::string& error);

std::string DescribeLineProblem(const std::string& path, int line, const std::string& problem);
