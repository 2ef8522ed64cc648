// Files: CreateFileA for reading an existing file, its size, one read, the close; and the C
// run time's fopen_s. Both accept Windows path separators.
//
// Share modes are not enforced: POSIX has no mandatory locks, and the game only reads.
//
// A test can make a data file's read come up short (Testing::FailNextCall("fread", code)):
// while such a request waits, fopen_s opens files for reading through a stream of the layer's
// own that counts the read reaching the end of the file as the call of "fread", and when the
// request comes due delivers one byte less than the file holds. Seeking and the size still
// show the whole file, as with a file that shrinks while it is read.
#include "Platform/TestHooks.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <mutex>
#include <string>

namespace {

std::mutex g_filesLock;
std::map<HANDLE, int> g_openFiles;
uintptr_t g_lastFileHandle = 0x100;

std::string NativePath(LPCSTR fileName) {
    std::string path = fileName;
    for (char& c : path) {
        if (c == '\\') {
            c = '/';
        }
    }
    return path;
}

bool DirectoryOfExists(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return true;
    }
    struct stat status;
    const std::string directory = slash == 0 ? "/" : path.substr(0, slash);
    return stat(directory.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

DWORD ErrorOfOpen(int error, const std::string& path) {
    switch (error) {
    case ENOENT:
        return path.empty() || !DirectoryOfExists(path) ? ERROR_PATH_NOT_FOUND : ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
        return ERROR_ACCESS_DENIED;
    case EMFILE:
    case ENFILE:
        return ERROR_TOO_MANY_OPEN_FILES;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    default:
        return ERROR_INVALID_FUNCTION;
    }
}

DWORD ErrorOfIo(int error) {
    switch (error) {
    case EBADF:
        return ERROR_INVALID_HANDLE;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case EFAULT:
    case EINVAL:
        return ERROR_INVALID_PARAMETER;
    case EISDIR:
        return ERROR_INVALID_FUNCTION;
    default:
        return ERROR_INVALID_FUNCTION;
    }
}

bool FindFile(HANDLE file, int* descriptor) {
    std::lock_guard<std::mutex> lock(g_filesLock);
    const auto it = g_openFiles.find(file);
    if (it == g_openFiles.end()) {
        return false;
    }
    *descriptor = it->second;
    return true;
}

// Forgets the handle; its descriptor, or -1 when the handle was not open.
int TakeFile(HANDLE file) {
    std::lock_guard<std::mutex> lock(g_filesLock);
    const auto it = g_openFiles.find(file);
    if (it == g_openFiles.end()) {
        return -1;
    }
    const int descriptor = it->second;
    g_openFiles.erase(it);
    return descriptor;
}

HANDLE AddFile(int descriptor) {
    std::lock_guard<std::mutex> lock(g_filesLock);
    g_lastFileHandle += 4;
    const HANDLE file = reinterpret_cast<HANDLE>(g_lastFileHandle);
    g_openFiles[file] = descriptor;
    return file;
}

constexpr DWORD ReadAccessBits = GENERIC_READ | FILE_GENERIC_READ;
constexpr DWORD GenericWrite = 0x40000000L;
constexpr DWORD GenericAll = 0x10000000L;
constexpr DWORD WriteDataBits = 0x00000002L | 0x00000004L;  // FILE_WRITE_DATA, FILE_APPEND_DATA

bool AsksOnlyToRead(DWORD desiredAccess) {
    return (desiredAccess & ReadAccessBits) != 0 && (desiredAccess & (GenericWrite | GenericAll | WriteDataBits)) == 0;
}

int ErrnoOfError(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
        return EACCES;
    case ERROR_TOO_MANY_OPEN_FILES:
        return EMFILE;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return ENOMEM;
    case ERROR_INVALID_PARAMETER:
        return EINVAL;
    default:
        return EIO;
    }
}

struct ShortenedFile {
    int descriptor;
    off_t position;
    off_t size;
    bool decided;  // whether the read that reaches the end has happened
    bool shorten;
};

ssize_t ReadShortened(void* cookie, char* buffer, size_t size) {
    ShortenedFile* file = static_cast<ShortenedFile*>(cookie);
    if (!file->decided && file->position + static_cast<off_t>(size) >= file->size) {
        file->decided = true;
        file->shorten = Platform::CallFails("fread");
    }
    size_t wanted = size;
    if (file->shorten) {
        const off_t left = file->size - 1 - file->position;
        if (left <= 0) {
            return 0;
        }
        if (static_cast<off_t>(wanted) > left) {
            wanted = static_cast<size_t>(left);
        }
    }
    ssize_t count = 0;
    do {
        count = read(file->descriptor, buffer, wanted);
    } while (count < 0 && errno == EINTR);
    if (count > 0) {
        file->position += count;
    }
    return count;
}

int SeekShortened(void* cookie, off64_t* offset, int whence) {
    ShortenedFile* file = static_cast<ShortenedFile*>(cookie);
    const off_t position = lseek(file->descriptor, static_cast<off_t>(*offset), whence);
    if (position < 0) {
        return -1;
    }
    file->position = position;
    *offset = position;
    return 0;
}

int CloseShortened(void* cookie) {
    ShortenedFile* file = static_cast<ShortenedFile*>(cookie);
    const int result = close(file->descriptor);
    delete file;
    return result;
}

FILE* OpenShortenedFile(const std::string& path) {
    const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        return nullptr;
    }
    struct stat status;
    if (fstat(descriptor, &status) != 0) {
        const int error = errno;
        close(descriptor);
        errno = error;
        return nullptr;
    }
    ShortenedFile* cookie = new ShortenedFile{descriptor, 0, status.st_size, false, false};
    cookie_io_functions_t functions = {};
    functions.read = ReadShortened;
    functions.seek = SeekShortened;
    functions.close = CloseShortened;
    FILE* file = fopencookie(cookie, "rb", functions);
    if (file == nullptr) {
        CloseShortened(cookie);
    }
    return file;
}

bool IsReadOnlyMode(const char* mode) { return strcmp(mode, "r") == 0 || strcmp(mode, "rb") == 0; }

}  // namespace

HANDLE CreateFileA(LPCSTR fileName, DWORD desiredAccess, DWORD /*shareMode*/, LPSECURITY_ATTRIBUTES /*security*/,
                   DWORD creationDisposition, DWORD /*flagsAndAttributes*/, HANDLE /*templateFile*/) {
    if (Platform::CallFails("CreateFileA")) {
        return INVALID_HANDLE_VALUE;
    }
    if (fileName == nullptr || creationDisposition != OPEN_EXISTING || !AsksOnlyToRead(desiredAccess)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    const std::string path = NativePath(fileName);
    const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        SetLastError(ErrorOfOpen(errno, path));
        return INVALID_HANDLE_VALUE;
    }
    // Windows opens a directory only when asked for backup semantics.
    struct stat status;
    if (fstat(descriptor, &status) != 0 || S_ISDIR(status.st_mode)) {
        close(descriptor);
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    return AddFile(descriptor);
}

BOOL GetFileSizeEx(HANDLE file, LARGE_INTEGER* size) {
    if (Platform::CallFails("GetFileSizeEx")) {
        return FALSE;
    }
    int descriptor = -1;
    if (!FindFile(file, &descriptor)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    struct stat status;
    if (size == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (fstat(descriptor, &status) != 0) {
        SetLastError(ErrorOfIo(errno));
        return FALSE;
    }
    size->QuadPart = static_cast<LONGLONG>(status.st_size);
    return TRUE;
}

// Reads until the count is reached or the file ends; at the end of a file ReadFile succeeds
// with fewer bytes, as a synchronous read on Windows does.
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead, LPOVERLAPPED overlapped) {
    if (bytesRead != nullptr) {
        *bytesRead = 0;
    }
    if (Platform::CallFails("ReadFile")) {
        return FALSE;
    }
    int descriptor = -1;
    if (!FindFile(file, &descriptor)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (overlapped != nullptr || (buffer == nullptr && bytesToRead != 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DWORD total = 0;
    while (total < bytesToRead) {
        const ssize_t count = read(descriptor, static_cast<char*>(buffer) + total, bytesToRead - total);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            SetLastError(ErrorOfIo(errno));
            return FALSE;
        }
        if (count == 0) {
            break;
        }
        total += static_cast<DWORD>(count);
        if (bytesRead != nullptr) {
            *bytesRead = total;
        }
    }
    return TRUE;
}

// A handle is gone after CloseHandle whatever the outcome, an injected failure included: the
// descriptor is closed all the same, so that nothing leaks and nothing stays usable.
BOOL CloseHandle(HANDLE object) {
    const bool injectedFailure = Platform::CallFails("CloseHandle");
    const int descriptor = TakeFile(object);
    if (injectedFailure) {
        if (descriptor >= 0) {
            close(descriptor);
        }
        return FALSE;
    }
    if (descriptor < 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (close(descriptor) != 0 && errno != EINTR) {
        SetLastError(ErrorOfIo(errno));
        return FALSE;
    }
    return TRUE;
}

errno_t fopen_s(FILE** file, const char* fileName, const char* mode) {
    if (file == nullptr) {
        return EINVAL;
    }
    *file = nullptr;
    if (Platform::CallFails("fopen_s")) {
        return ErrnoOfError(GetLastError());
    }
    if (fileName == nullptr || mode == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return EINVAL;
    }
    const std::string path = NativePath(fileName);
    const bool shortenable = Platform::InTestMode() && IsReadOnlyMode(mode) && Platform::CallFailurePending("fread");
    FILE* opened = shortenable ? OpenShortenedFile(path) : fopen(path.c_str(), mode);
    if (opened == nullptr) {
        const int error = errno;
        SetLastError(ErrorOfOpen(error, path));
        return error;
    }
    *file = opened;
    return 0;
}
