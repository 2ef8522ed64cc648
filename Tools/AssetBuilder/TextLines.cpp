#include "TextLines.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>

std::vector<TextLine> SplitIntoLines(const std::string& text) {
    std::vector<TextLine> lines;
    std::istringstream stream(text);
    std::string content;
    int number = 0;
    while (std::getline(stream, content)) {
        ++number;
        const size_t comment = content.find('#');
        if (comment != std::string::npos) {
            content.erase(comment);
        }
        std::istringstream wordStream(content);
        TextLine line;
        line.number = number;
        std::string word;
        while (wordStream >> word) {
            line.words.push_back(word);
        }
        if (!line.words.empty()) {
            lines.push_back(line);
        }
    }
    return lines;
}

bool ReadTextFile(const std::string& path, std::string& text, std::string& error) {
    ByteBlock bytes;
    if (!ReadBinaryFile(path, bytes, error)) {
        return false;
    }
    text.assign(bytes.begin(), bytes.end());
    return true;
}

bool ReadBinaryFile(const std::string& path, ByteBlock& bytes, std::string& error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = path + ": cannot open the file";
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    if (file.bad()) {
        error = path + ": cannot read the file";
        return false;
    }
    return true;
}

bool WriteBinaryFile(const std::string& path, const ByteBlock& bytes, std::string& error) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (file) {
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        file.close();
    }
    if (!file) {
        error = path + ": cannot write the file";
        return false;
    }
    return true;
}

bool ParseFloat(const std::string& word, float& value) {
    const char* end = word.data() + word.size();
    const std::from_chars_result result = std::from_chars(word.data(), end, value);
    return result.ec == std::errc() && result.ptr == end && std::isfinite(value);
}

bool ParseUnsigned(const std::string& word, unsigned& value) {
    const char* end = word.data() + word.size();
    const std::from_chars_result result = std::from_chars(word.data(), end, value);
    return result.ec == std::errc() && result.ptr == end;
}

bool ParseColourLine(const TextLine& line, const std::string& path, float (&colour)[4], std::string& error) {
    const size_t valueCount = line.words.size() - 1;
    bool valid = valueCount == 3 || valueCount == 4;
    colour[3] = 1.0f;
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
