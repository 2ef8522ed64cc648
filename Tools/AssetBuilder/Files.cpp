#include "Files.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>

#if defined(_WIN32)
#include <io.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

struct FileWarnings {
    std::set<std::string> named;  // the files warned about, each once
    std::vector<std::string> pending;
};

FileWarnings& GetFileWarnings() {
    static FileWarnings warnings;
    return warnings;
}

// A hard link is a second name of the same file, which may be anywhere on the disk: a file
// inside the assets that is also a file elsewhere is read, as no path check can tell.
void WarnAboutHardLinks(const std::string& path) {
    std::error_code status;
    const uintmax_t links = std::filesystem::hard_link_count(path, status);
    if (!status && links > 1 && GetFileWarnings().named.insert(path).second) {
        GetFileWarnings().pending.push_back(path + ": warning: the file has " + std::to_string(links) +
                                            " hard links; the others may lie outside its folder, where no "
                                            "check of the builder reaches");
    }
}

}  // namespace

std::vector<std::string> TakeFileWarnings() {
    std::vector<std::string> taken;
    taken.swap(GetFileWarnings().pending);
    return taken;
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
    WarnAboutHardLinks(path);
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

namespace {

#if defined(_WIN32)

// Windows hosts: created new ("x"), flushed to the disk by _commit.
bool WriteNewFile(const std::string& temporaryPath, const ByteBlock& bytes, bool& created, std::string& reason) {
    std::FILE* file = std::fopen(temporaryPath.c_str(), "wbx");
    created = file != nullptr;
    if (!file) {
        reason = std::strerror(errno);
        return false;
    }
    bool whole = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() && std::fflush(file) == 0 &&
                 _commit(_fileno(file)) == 0;
    reason = whole ? "" : std::strerror(errno);
    if (std::fclose(file) != 0 && whole) {
        whole = false;
        reason = std::strerror(errno);
    }
    return whole;
}

void SyncFolder(const std::string&) {}  // NTFS makes the rename itself durable

#else

bool WriteAllBytes(int file, const ByteBlock& bytes) {
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t count = ::write(file, bytes.data() + written, bytes.size() - written);
        if (count < 0 && errno != EINTR) {
            return false;
        }
        written += count > 0 ? static_cast<size_t>(count) : 0;
    }
    return true;
}

// O_EXCL with O_CREAT fails on any name that is there, a link included, so nothing planted at
// the temporary name is ever written through.
bool WriteNewFile(const std::string& temporaryPath, const ByteBlock& bytes, bool& created, std::string& reason) {
    const int file = ::open(temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    created = file >= 0;
    if (!created) {
        reason = std::strerror(errno);
        return false;
    }
    bool whole = WriteAllBytes(file, bytes) && ::fsync(file) == 0;
    reason = whole ? "" : std::strerror(errno);
    if (::close(file) != 0 && whole) {
        whole = false;
        reason = std::strerror(errno);
    }
    return whole;
}

// The rename is on the disk only once the folder that holds the name is.
void SyncFolder(const std::string& folder) {
    const int directory = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory >= 0) {
        ::fsync(directory);  // the file itself is whole already: a failure here loses no bytes
        ::close(directory);
    }
}

#endif

// Another builder writing the same folder, or a name planted there, takes the next one.
constexpr int TemporaryNameAttempts = 100;

std::string TemporaryPath(const std::string& path, int attempt) {
    return path + (attempt == 0 ? "" : "." + std::to_string(attempt)) + ".partial";
}

// Compared as it lies: a link is never taken for the file, and is replaced.
bool HoldsBytes(const std::string& path, const ByteBlock& bytes) {
    std::error_code status;
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(path, status)) ||
        std::filesystem::file_size(path, status) != bytes.size() || status) {
        return false;
    }
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        return false;
    }
    ByteBlock existing(bytes.size() + 1);  // one more, to see a file that grew meanwhile
    const size_t count = std::fread(existing.data(), 1, existing.size(), file);
    std::fclose(file);
    existing.resize(count);
    return existing == bytes;
}

}  // namespace

// Written beside the file and renamed over it only when whole, so that a full disk or a cut
// run leaves the previous file as it was, never a part of the new one.
bool WriteBinaryFile(const std::string& path, const ByteBlock& bytes, std::string& error) {
    std::string reason;
    std::string temporaryPath;
    bool created = false;
    bool whole = false;
    for (int attempt = 0; attempt < TemporaryNameAttempts && !created; ++attempt) {
        temporaryPath = TemporaryPath(path, attempt);
        whole = WriteNewFile(temporaryPath, bytes, created, reason);
        if (!created && errno != EEXIST) {
            break;
        }
    }
    if (whole) {
        std::error_code renamed;
        std::filesystem::rename(temporaryPath, path, renamed);
        whole = !renamed;
        reason = renamed.message();
    }
    if (!whole) {
        error = path + ": cannot write the file: " + reason;
        if (created) {
            std::remove(temporaryPath.c_str());
        }
        return false;
    }
    SyncFolder(std::filesystem::path(path).parent_path().string());
    return true;
}

bool WriteChangedFile(const std::string& path, const ByteBlock& bytes, bool& changed, std::string& error) {
    changed = !HoldsBytes(path, bytes);
    return !changed || WriteBinaryFile(path, bytes, error);
}

bool HasSuffix(const std::string& name, const std::string& suffix) {
    return name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}
