// Files: CreateFileA for reading an existing file, its size, one read, the close; and the C
// run time's fopen_s and ftell. Both openings accept Windows path separators and take names
// without regard to case.
//
// Only regular files open: a Windows file system has no FIFOs or devices, and these calls
// refuse a directory there. The test is made on the opened descriptor, and the open itself does
// not block, so that a FIFO given as a data or shader file is refused instead of hanging.
//
// Share modes are kept among the openings of the layer, in this process and any other, with
// advisory locks (flock) on the open file: an opening that only reads and shares reading takes
// a shared lock, any other an exclusive one, and a lock that cannot be had at once refuses the
// opening as a sharing violation. That is exactly the Windows rule for the openings the layer
// offers: fopen_s shares reading when it only reads and nothing when it writes, and CreateFileA
// only reads. Programs that take no locks are not kept out.
//
// A test can make a data file's read come up short (Testing::FailNextCall("fread", code)):
// while such a request waits, fopen_s opens files for reading through a stream of the layer's
// own that counts the read reaching the end of the file as the call of "fread", and when the
// request comes due delivers one byte less than the file holds. Seeking and the size still
// show the whole file, as with a file that shrinks while it is read.
#include "Platform/TestHooks.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <string>

namespace {

std::mutex g_filesLock;
std::map<HANDLE, int> g_openFiles;
uintptr_t g_lastFileHandle = 0x100;

// The name in `directory` that is `name` but for case; `name` itself when there is none.
std::string EntrySpelledAnyCase(const std::string& directory, const std::string& name) {
    std::string found = name;
    DIR* entries = opendir(directory.empty() ? "." : directory.c_str());
    if (entries == nullptr) {
        return found;
    }
    while (const dirent* entry = readdir(entries)) {
        if (strcasecmp(entry->d_name, name.c_str()) == 0) {
            found = entry->d_name;
            break;
        }
    }
    closedir(entries);
    return found;
}

// Windows takes file names without regard to case: each part of a path that is not there as
// spelled is looked for in its directory in any case. A path that is there costs one stat.
std::string ExistingSpelling(const std::string& path) {
    struct stat status;
    if (path.empty() || stat(path.c_str(), &status) == 0) {
        return path;
    }
    std::string resolved;
    size_t start = 0;
    while (true) {
        const size_t end = std::min(path.find('/', start), path.size());
        const std::string part = path.substr(start, end - start);
        if (!part.empty() && stat((resolved + part).c_str(), &status) != 0) {
            resolved += EntrySpelledAnyCase(resolved, part);
        } else {
            resolved += part;
        }
        if (end == path.size()) {
            return resolved;
        }
        resolved += '/';
        start = end + 1;
    }
}

std::string WithSlashes(LPCSTR fileName) {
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
    case ENXIO:  // a FIFO without a reader, opened for writing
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

// Opens the path (with slashes) as spelled, and only when it is not there looks for it in any
// case; an opening that may create the file looks first, so that it finds a name that is
// there in another case instead of creating a second file. O_NONBLOCK keeps a FIFO from
// blocking the open; on the regular files that are kept it changes nothing.
int OpenAnySpelling(const std::string& path, int flags, std::string* opened) {
    const int openFlags = flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    if ((flags & O_CREAT) == 0) {
        const int descriptor = open(path.c_str(), openFlags);
        if (descriptor >= 0 || (errno != ENOENT && errno != ENOTDIR)) {
            *opened = path;
            return descriptor;
        }
    }
    *opened = ExistingSpelling(path);
    return open(opened->c_str(), openFlags, 0666);
}

// Opens `path` (with slashes) with the open flags and takes the lock of its sharing (LOCK_SH
// or LOCK_EX). The descriptor, or -1 with the Windows error set.
int OpenRegularFile(const std::string& path, int flags, int lock) {
    std::string opened;
    const int descriptor = OpenAnySpelling(path, flags, &opened);
    if (descriptor < 0) {
        SetLastError(ErrorOfOpen(errno, opened));
        return -1;
    }
    struct stat status;
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(descriptor);
        SetLastError(ERROR_ACCESS_DENIED);
        return -1;
    }
    // File systems without locks (ENOLCK, EOPNOTSUPP) leave the sharing unchecked.
    if (flock(descriptor, lock | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        close(descriptor);
        SetLastError(ERROR_SHARING_VIOLATION);
        return -1;
    }
    return descriptor;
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

FILE* OpenShortenedFile(int descriptor) {
    struct stat status;
    if (fstat(descriptor, &status) != 0) {
        SetLastError(ErrorOfIo(errno));
        close(descriptor);
        return nullptr;
    }
    ShortenedFile* cookie = new ShortenedFile{descriptor, 0, status.st_size, false, false};
    cookie_io_functions_t functions = {};
    functions.read = ReadShortened;
    functions.seek = SeekShortened;
    functions.close = CloseShortened;
    FILE* file = fopencookie(cookie, "rb", functions);
    if (file == nullptr) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        CloseShortened(cookie);
    }
    return file;
}

// The open flags of an fopen mode ("r", "w" or "a", then "b", "t" or "+" in any order); false
// for a mode the C run time does not know. "w" truncates only once the lock is held.
bool OpenFlagsOfMode(const char* mode, int* flags, bool* truncate) {
    const bool update = strchr(mode, '+') != nullptr;
    *truncate = mode[0] == 'w';
    switch (mode[0]) {
    case 'r':
        *flags = update ? O_RDWR : O_RDONLY;
        break;
    case 'w':
        *flags = (update ? O_RDWR : O_WRONLY) | O_CREAT;
        break;
    case 'a':
        *flags = (update ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
        break;
    default:
        return false;
    }
    return strspn(mode + 1, "bt+") == strlen(mode + 1);
}

// The mode as the POSIX stream functions take it: without Windows' "t".
std::string PosixMode(const char* mode) {
    std::string posix;
    for (const char* c = mode; *c != '\0'; ++c) {
        if (*c != 't') {
            posix += *c;
        }
    }
    return posix;
}

// The stream of fopen_s, or none with the Windows error set.
FILE* OpenStream(const std::string& path, const char* mode) {
    int flags = 0;
    bool truncate = false;
    if (!OpenFlagsOfMode(mode, &flags, &truncate)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const int descriptor = OpenRegularFile(path, flags, flags == O_RDONLY ? LOCK_SH : LOCK_EX);
    if (descriptor < 0) {
        return nullptr;
    }
    if (truncate && ftruncate(descriptor, 0) != 0) {
        SetLastError(ErrorOfIo(errno));
        close(descriptor);
        return nullptr;
    }
    if (Platform::InTestMode() && flags == O_RDONLY && Platform::CallFailurePending("fread")) {
        return OpenShortenedFile(descriptor);
    }
    FILE* stream = fdopen(descriptor, PosixMode(mode).c_str());
    if (stream == nullptr) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        close(descriptor);
    }
    return stream;
}

}  // namespace

HANDLE CreateFileA(LPCSTR fileName, DWORD desiredAccess, DWORD shareMode, LPSECURITY_ATTRIBUTES /*security*/,
                   DWORD creationDisposition, DWORD /*flagsAndAttributes*/, HANDLE /*templateFile*/) {
    if (Platform::CallFails("CreateFileA")) {
        return INVALID_HANDLE_VALUE;
    }
    if (fileName == nullptr || creationDisposition != OPEN_EXISTING || !AsksOnlyToRead(desiredAccess)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    // Windows opens a directory only when asked for backup semantics, which the game never is.
    const int lock = (shareMode & FILE_SHARE_READ) != 0 ? LOCK_SH : LOCK_EX;
    const int descriptor = OpenRegularFile(WithSlashes(fileName), O_RDONLY, lock);
    if (descriptor < 0) {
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

namespace {

// The count of a ReadFile that a test shortens ("ShortReadFile"): when this read reaches the
// end of the file and the request comes due, it stops one byte before that end.
DWORD ShortenedReadCount(int descriptor, DWORD bytesToRead) {
    struct stat status;
    const off_t position = lseek(descriptor, 0, SEEK_CUR);
    if (position < 0 || fstat(descriptor, &status) != 0 || position + off_t{bytesToRead} < status.st_size ||
        !Platform::CallFails("ShortReadFile")) {
        return bytesToRead;
    }
    const off_t left = status.st_size - 1 - position;
    return left > 0 ? static_cast<DWORD>(left) : 0;
}

}  // namespace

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
    if (Platform::InTestMode() && Platform::CallFailurePending("ShortReadFile")) {
        bytesToRead = ShortenedReadCount(descriptor, bytesToRead);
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
    *file = OpenStream(WithSlashes(fileName), mode);
    return *file != nullptr ? 0 : ErrnoOfError(GetLastError());
}

// The C run time's long is 32 bits on Windows, so its ftell fails for a position beyond that;
// a data file of 2 GB or more is then reported as unreadable, as the Windows program does.
long ftell(FILE* stream) {
    const off_t position = ftello(stream);
    if (position > static_cast<off_t>(INT32_MAX)) {
        errno = EINVAL;
        return -1;
    }
    return static_cast<long>(position);
}
