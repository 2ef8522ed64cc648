// GetCurrentDirectoryA over getcwd.
#include "Platform/Win32.h"

#include <errno.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

// The whole working directory, however long; empty with GetLastError set when it cannot be had.
std::string WorkingDirectory() {
    std::vector<char> buffer(256);
    while (getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE) {
            SetLastError(errno == EACCES ? ERROR_ACCESS_DENIED : ERROR_PATH_NOT_FOUND);
            return std::string();
        }
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

}  // namespace

// As on Windows: the length without the terminator when the path fits, else the size the
// buffer needs, terminator included, with the buffer left alone; 0 on failure.
DWORD GetCurrentDirectoryA(DWORD bufferLength, LPSTR buffer) {
    const std::string directory = WorkingDirectory();
    if (directory.empty()) {
        return 0;
    }
    const DWORD length = static_cast<DWORD>(directory.size());
    if (buffer == nullptr || bufferLength <= length) {
        return length + 1;
    }
    memcpy(buffer, directory.c_str(), directory.size() + 1);
    return length;
}
