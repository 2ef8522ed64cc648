#include "TextLines.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>

namespace {

constexpr char Utf8ByteOrderMark[] = "\xEF\xBB\xBF";

bool StartsWith(const std::string& text, const char* prefix, size_t length) {
    return text.compare(0, length, prefix, length) == 0;
}

}  // namespace

std::vector<TextLine> SplitIntoLines(const std::string& text) {
    std::vector<TextLine> lines;
    const size_t markLength = StartsWith(text, Utf8ByteOrderMark, 3) ? 3 : 0;
    std::istringstream stream(text.substr(markLength));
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

bool CheckTextEncoding(const std::string& text, const std::string& path, std::string& error) {
    // UTF-16 shows by its byte-order mark, or without one by the NUL beside each ASCII letter.
    const bool utf16 = StartsWith(text, "\xFF\xFE", 2) || StartsWith(text, "\xFE\xFF", 2) ||
                       (text.size() >= 2 && (text[0] == '\0' || text[1] == '\0'));
    if (utf16) {
        error = path + ": the text is UTF-16; save it as UTF-8";
    }
    return !utf16;
}

bool ReadTextFile(const std::string& path, std::string& text, std::string& error) {
    ByteBlock bytes;
    if (!ReadBinaryFile(path, bytes, error)) {
        return false;
    }
    text.assign(bytes.begin(), bytes.end());
    return true;
}

bool CheckReadableFile(const std::string& path, uint64_t& size, std::string& error) {
    std::error_code status;
    const std::filesystem::file_status found = std::filesystem::status(path, status);
    if (status) {
        error = path + ": cannot open the file: " + status.message();
        return false;
    }
    // Opening a FIFO would wait for a writer, and a device never ends: only files are read.
    if (found.type() == std::filesystem::file_type::directory) {
        error = path + ": is a directory, not a file";
        return false;
    }
    if (found.type() != std::filesystem::file_type::regular) {
        error = path + ": is not a regular file (a FIFO, a device or a socket), which the builder does not read";
        return false;
    }
    size = std::filesystem::file_size(path, status);
    if (status) {
        error = path + ": cannot read the file: " + status.message();
        return false;
    }
    if (size > MaxReadFileSize) {
        error = path + ": holds " + std::to_string(size) + " bytes; the builder reads files of at most " +
                std::to_string(MaxReadFileSize) + " bytes";
        return false;
    }
    return true;
}

bool ReadBinaryFile(const std::string& path, ByteBlock& bytes, std::string& error) {
    uint64_t size = 0;
    if (!CheckReadableFile(path, size, error)) {
        return false;
    }
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        error = path + ": cannot open the file: " + std::strerror(errno);
        return false;
    }
    bytes.resize(static_cast<size_t>(size));
    const size_t count = std::fread(bytes.data(), 1, bytes.size(), file);
    const bool failed = std::ferror(file) != 0;
    const int reason = errno;
    std::fclose(file);
    if (failed || count != bytes.size()) {
        error = path + ": cannot read the file: " + (failed ? std::strerror(reason) : "it shrank while it was read");
        return false;
    }
    return true;
}

// Written beside the file and renamed over it only when whole, so that a full disk or a cut
// run leaves the previous file as it was, never a part of the new one.
bool WriteBinaryFile(const std::string& path, const ByteBlock& bytes, std::string& error) {
    const std::string partialPath = path + ".partial";
    std::FILE* file = std::fopen(partialPath.c_str(), "wb");
    if (!file) {
        error = path + ": cannot write the file: " + std::strerror(errno);
        return false;
    }
    bool whole = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() && std::fflush(file) == 0;
    std::string reason = whole ? "" : std::strerror(errno);
    if (std::fclose(file) != 0 && whole) {
        whole = false;
        reason = std::strerror(errno);
    }
    if (whole) {
        std::error_code renamed;
        std::filesystem::rename(partialPath, path, renamed);
        whole = !renamed;
        reason = renamed.message();
    }
    if (!whole) {
        error = path + ": cannot write the file: " + reason;
        std::remove(partialPath.c_str());
    }
    return whole;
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
