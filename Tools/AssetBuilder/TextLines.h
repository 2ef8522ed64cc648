// The plumbing of the readable source formats: whole files in and out, lines split into
// words with '#' comments dropped, numbers parsed the same way under every locale, and
// problems named "file:line: what".
#pragma once

#include "ByteWriter.h"

#include <string>
#include <vector>

struct TextLine {
    int number = 0;                  // counting from 1, as editors do
    std::vector<std::string> words;  // never empty: blank and comment-only lines are dropped
};

std::vector<TextLine> SplitIntoLines(const std::string& text);

bool ReadTextFile(const std::string& path, std::string& text, std::string& error);
bool ReadBinaryFile(const std::string& path, ByteBlock& bytes, std::string& error);
bool WriteBinaryFile(const std::string& path, const ByteBlock& bytes, std::string& error);

// The whole word must be the number; "1.5x", "" and "inf" are not.
bool ParseFloat(const std::string& word, float& value);
bool ParseUnsigned(const std::string& word, unsigned& value);

// "keyword red green blue [alpha]", each from 0 to 1; alpha is 1 when left out.
bool ParseColourLine(const TextLine& line, const std::string& path, float (&colour)[4], std::string& error);

std::string DescribeLineProblem(const std::string& path, int line, const std::string& problem);
