#include "Graphics/DataFile.h"

#include "Diagnostics/ErrorReporting.h"
#include "Graphics/DataFormats.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <utility>

namespace {

std::vector<std::string> g_unopenedDataFiles;

void NoteUnopened(const char* path) {
    if (std::find(g_unopenedDataFiles.begin(), g_unopenedDataFiles.end(), path) == g_unopenedDataFiles.end()) {
        g_unopenedDataFiles.push_back(path);
    }
}

// The size from seeking to the end; -1 when the stream cannot tell.
long MeasureFile(FILE* file) {
    if (std::fseek(file, 0, SEEK_END) != 0) {
        return -1;
    }
    const long size = std::ftell(file);
    std::rewind(file);
    return size;
}

// One block of the file's size, filled by one fread; none when any of it fails.
FileImage ReadWholeFile(FILE* file) {
    const long size = MeasureFile(file);
    if (size < 0) {
        return FileImage();
    }
    FileImage image;
    image.size = static_cast<size_t>(size);
    image.bytes.reset(new (std::nothrow) uint8_t[image.size]);
    if (!image.bytes || std::fread(image.bytes.get(), 1, image.size, file) != image.size) {
        return FileImage();
    }
    return image;
}

}  // namespace

FileImage ReadDataFile(const char* path) {
    FILE* file = nullptr;
    if (fopen_s(&file, path, "rb") != 0 || file == nullptr) {
        // A data file that is not there is not an error: the object just goes without it.
        NoteUnopened(path);
        return FileImage();
    }
    FileImage image = ReadWholeFile(file);
    if (!image) {
        ReportError("Error reading file");
    }
    std::fclose(file);
    return image;
}

bool ReportIfMalformed(const std::string& problem, const char* pathForReports) {
    if (problem.empty()) {
        return false;
    }
    ReportError(DescribeMalformedFile(pathForReports, problem));
    return true;
}

std::vector<std::string> TakeUnopenedDataFiles() {
    std::vector<std::string> paths;
    paths.swap(g_unopenedDataFiles);
    return paths;
}

void ForgetUnopenedDataFilesForTests() {
    g_unopenedDataFiles.clear();
}
