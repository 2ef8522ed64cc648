#include "ApartImport.h"

#include "ModelImport.h"

#if defined(_WIN32)

bool ImportModelApart(const std::string& path, MeshData& mesh, std::vector<std::string>& warnings,
                      std::string& error) {
    return ImportModel(path, mesh, warnings, error);  // no fork: the import runs in the builder
}

#else

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace {

// Far longer than the largest model the builder takes needs, in the slowest build; an import
// still running then is stuck (assimp's readers have looped on malformed files).
constexpr std::chrono::seconds MaxImportTime(120);

// The child's answer: whether the model was imported, the error, the warnings, the vertex
// records and the indices, each list led by its count. Both ends are the same program, so
// the records go as they lie in memory.
void AppendBytes(std::string& answer, const void* bytes, size_t size) {
    if (size != 0) {  // an empty list may have no storage at all
        answer.append(static_cast<const char*>(bytes), size);
    }
}

void AppendCount(std::string& answer, size_t count) {
    const uint64_t value = count;
    AppendBytes(answer, &value, sizeof value);
}

void AppendText(std::string& answer, const std::string& text) {
    AppendCount(answer, text.size());
    answer += text;
}

std::string EncodeAnswer(bool imported, const MeshData& mesh, const std::vector<std::string>& warnings,
                         const std::string& error) {
    std::string answer(1, imported ? '\1' : '\0');
    AppendText(answer, error);
    AppendCount(answer, warnings.size());
    for (const std::string& warning : warnings) {
        AppendText(answer, warning);
    }
    AppendCount(answer, mesh.vertices.size());
    AppendBytes(answer, mesh.vertices.data(), mesh.vertices.size() * sizeof(MeshVertex));
    AppendCount(answer, mesh.indices.size());
    AppendBytes(answer, mesh.indices.data(), mesh.indices.size() * sizeof(uint32_t));
    return answer;
}

struct AnswerReader {
    const std::string& answer;
    size_t at = 0;

    bool TakeBytes(void* bytes, size_t size) {
        if (size > answer.size() - at) {
            return false;
        }
        if (size != 0) {
            std::memcpy(bytes, answer.data() + at, size);
        }
        at += size;
        return true;
    }
    bool TakeCount(size_t& count, size_t itemSize) {
        uint64_t value = 0;
        if (!TakeBytes(&value, sizeof value) || value > (answer.size() - at) / itemSize) {
            return false;
        }
        count = static_cast<size_t>(value);
        return true;
    }
    bool TakeText(std::string& text) {
        size_t size = 0;
        if (!TakeCount(size, 1)) {
            return false;
        }
        text.assign(answer, at, size);
        at += size;
        return true;
    }
};

bool DecodeAnswer(const std::string& answer, bool& imported, MeshData& mesh, std::vector<std::string>& warnings,
                  std::string& error) {
    AnswerReader reader{answer};
    char flag = 0;
    size_t count = 0;
    if (!reader.TakeBytes(&flag, 1) || !reader.TakeText(error) || !reader.TakeCount(count, sizeof(uint64_t))) {
        return false;
    }
    warnings.resize(count);
    for (std::string& warning : warnings) {
        if (!reader.TakeText(warning)) {
            return false;
        }
    }
    if (!reader.TakeCount(count, sizeof(MeshVertex))) {
        return false;
    }
    mesh.vertices.resize(count);
    if (!reader.TakeBytes(mesh.vertices.data(), count * sizeof(MeshVertex)) ||
        !reader.TakeCount(count, sizeof(uint32_t))) {
        return false;
    }
    mesh.indices.resize(count);
    imported = flag == '\1';
    return reader.TakeBytes(mesh.indices.data(), count * sizeof(uint32_t)) && reader.at == answer.size();
}

void WriteAll(int descriptor, const std::string& bytes) {
    for (size_t written = 0; written < bytes.size();) {
        const ssize_t count = write(descriptor, bytes.data() + written, bytes.size() - written);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return;  // the parent is gone, or reads a cut answer and says so
        }
        written += static_cast<size_t>(count);
    }
}

// Everything the child sends, or false when it has not finished by the deadline.
bool ReadAll(int descriptor, std::chrono::steady_clock::time_point deadline, std::string& bytes) {
    char buffer[65536];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd waiting = {descriptor, POLLIN, 0};
        const int ready = left.count() > 0 ? poll(&waiting, 1, static_cast<int>(left.count())) : 0;
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready == 0) {
            return false;
        }
        const ssize_t count = read(descriptor, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return true;
        }
        bytes.append(buffer, static_cast<size_t>(count));
    }
}

std::string DescribeEnd(int status) {
    if (WIFSIGNALED(status)) {
        return "ended by signal " + std::to_string(WTERMSIG(status)) + " (" + strsignal(WTERMSIG(status)) + ")";
    }
    return WIFEXITED(status) ? "exit status " + std::to_string(WEXITSTATUS(status)) : "no answer";
}

}  // namespace

bool ImportModelApart(const std::string& path, MeshData& mesh, std::vector<std::string>& warnings,
                      std::string& error) {
    int ends[2];
    if (pipe(ends) != 0) {
        error = path + ": cannot start its import: " + std::strerror(errno);
        return false;
    }
    const pid_t child = fork();
    if (child < 0) {
        error = path + ": cannot start its import: " + std::strerror(errno);
        close(ends[0]);
        close(ends[1]);
        return false;
    }
    if (child == 0) {
        close(ends[0]);
        MeshData imported;
        std::vector<std::string> found;
        std::string problem;
        const bool done = ImportModel(path, imported, found, problem);
        WriteAll(ends[1], EncodeAnswer(done, imported, found, problem));
        _exit(0);  // nothing of the parent's is flushed or destroyed twice
    }
    close(ends[1]);
    std::string answer;
    const bool finished = ReadAll(ends[0], std::chrono::steady_clock::now() + MaxImportTime, answer);
    if (!finished) {
        kill(child, SIGKILL);
    }
    close(ends[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    bool imported = false;
    if (!finished || !WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        !DecodeAnswer(answer, imported, mesh, warnings, error)) {
        mesh = MeshData();
        warnings.clear();
        error = path + ": its import was cut short: " +
                (finished ? DescribeEnd(status)
                          : "it took longer than " + std::to_string(MaxImportTime.count()) + " seconds");
        return false;
    }
    return imported;
}

#endif
