#include "ApartImport.h"

#include "ModelImport.h"

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define GAME_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GAME_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(GAME_ADDRESS_SANITIZER)
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#endif

namespace {

// Far longer than the largest model the builder takes needs, in the slowest build; an import
// still running then is stuck: it loops, or waits for something that never comes.
constexpr std::chrono::milliseconds MaxImportTime(120000);
// A user waiting on a large model sees which one runs after this share of the deadline.
constexpr int ShareOfDeadlineBeforeTheNote = 40;

// The child's exit status when an allocation fails: under its address space limit, nothing
// else makes one fail.
constexpr int ExitPastMemoryLimit = 101;
// Where the child's answer pipe is put, after standard input, output and error.
constexpr int AnswerDescriptor = 3;

struct ImportLimits {
    uint64_t memoryBytes;  // beyond the builder's address space when the import starts
    uint64_t cpuSeconds;
    std::chrono::milliseconds deadline;
};

// A test setting, which may lower a limit but never raise it.
uint64_t Lowered(uint64_t limit, const char* setting) {
    const char* text = std::getenv(setting);
    if (text == nullptr || *text == '\0') {
        return limit;
    }
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text, &end, 10);
    return *end == '\0' && value < limit ? value : limit;
}

ImportLimits LimitsOf(const std::string& path) {
    struct stat status = {};
    const uint64_t size = stat(path.c_str(), &status) == 0 ? static_cast<uint64_t>(status.st_size) : 0;
    const uint64_t memoryMebibytes = Lowered(MemoryLimit(size) >> 20, "ASSET_BUILDER_IMPORT_MEMORY_MIB");
    return {memoryMebibytes << 20, Lowered(CpuLimit(size), "ASSET_BUILDER_IMPORT_CPU_SECONDS"),
            std::chrono::milliseconds(Lowered(MaxImportTime.count(), "ASSET_BUILDER_IMPORT_DEADLINE_MS"))};
}

std::string DescribeDuration(std::chrono::milliseconds duration) {
    const auto count = duration.count();
    const bool seconds = count % 1000 == 0 && count != 0;
    const auto shown = seconds ? count / 1000 : count;
    return std::to_string(shown) + (seconds ? " second" : " millisecond") + (shown == 1 ? "" : "s");
}

std::string DescribeMemory(uint64_t bytes) {
    return bytes % (uint64_t{1} << 30) == 0 ? std::to_string(bytes >> 30) + " GiB" : std::to_string(bytes >> 20) + " MiB";
}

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

void AppendTexts(std::string& answer, const std::vector<std::string>& texts) {
    AppendCount(answer, texts.size());
    for (const std::string& text : texts) {
        AppendText(answer, text);
    }
}

std::string EncodeAnswer(bool imported, const MeshData& mesh, const std::vector<std::string>& warnings,
                         const std::string& error) {
    std::string answer(1, imported ? '\1' : '\0');
    AppendText(answer, error);
    AppendTexts(answer, warnings);
    AppendCount(answer, mesh.vertices.size());
    AppendBytes(answer, mesh.vertices.data(), mesh.vertices.size() * sizeof(MeshVertex));
    AppendCount(answer, mesh.indices.size());
    AppendBytes(answer, mesh.indices.data(), mesh.indices.size() * sizeof(uint32_t));
    AppendTexts(answer, mesh.colourNotes);
    AppendTexts(answer, mesh.imageFiles);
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
    bool TakeTexts(std::vector<std::string>& texts) {
        size_t count = 0;
        if (!TakeCount(count, sizeof(uint64_t))) {
            return false;
        }
        texts.resize(count);
        for (std::string& text : texts) {
            if (!TakeText(text)) {
                return false;
            }
        }
        return true;
    }
};

bool DecodeAnswer(const std::string& answer, bool& imported, MeshData& mesh, std::vector<std::string>& warnings,
                  std::string& error) {
    AnswerReader reader{answer};
    char flag = 0;
    size_t count = 0;
    if (!reader.TakeBytes(&flag, 1) || !reader.TakeText(error) || !reader.TakeTexts(warnings)) {
        return false;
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
    if (!reader.TakeBytes(mesh.indices.data(), count * sizeof(uint32_t)) || !reader.TakeTexts(mesh.colourNotes) ||
        !reader.TakeTexts(mesh.imageFiles)) {
        return false;
    }
    imported = flag == '\1';
    return reader.at == answer.size();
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

// Everything the child sends, or false when it has not finished by the deadline; `note` is
// called once when the note's time has come.
template <typename Note>
bool ReadAll(int descriptor, std::chrono::milliseconds deadline, Note note, std::string& bytes) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + deadline;
    const Clock::time_point noteTime = Clock::now() + deadline / ShareOfDeadlineBeforeTheNote;
    bool noted = false;
    char buffer[65536];
    for (;;) {
        const Clock::time_point now = Clock::now();
        if (!noted && now >= noteTime) {
            note();
            noted = true;
        }
        if (now >= end) {
            return false;
        }
        const auto left = std::chrono::ceil<std::chrono::milliseconds>((noted ? end : noteTime) - now);
        pollfd waiting = {descriptor, POLLIN, 0};
        const int ready = poll(&waiting, 1, static_cast<int>(left.count()));
        if (ready == 0 || (ready < 0 && errno == EINTR)) {
            continue;
        }
        const ssize_t count = ready > 0 ? read(descriptor, buffer, sizeof buffer) : -1;
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return true;  // the end, or a broken pipe: DecodeAnswer judges what came
        }
        bytes.append(buffer, static_cast<size_t>(count));
    }
}

// The child's own address space, in bytes: the builder's, as the fork copied it.
uint64_t CurrentAddressSpace() {
    unsigned long long pages = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm != nullptr) {
        if (std::fscanf(statm, "%llu", &pages) != 1) {
            pages = 0;
        }
        std::fclose(statm);
    }
    return pages * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
}

void SetLimit(int resource, rlim_t soft, rlim_t hard) {
    rlimit limit = {};
    getrlimit(resource, &limit);
    // Never above what the builder was given itself: that would fail and leave no limit.
    limit.rlim_cur = limit.rlim_max == RLIM_INFINITY || soft < limit.rlim_max ? soft : limit.rlim_max;
    limit.rlim_max = limit.rlim_max == RLIM_INFINITY || hard < limit.rlim_max ? hard : limit.rlim_max;
    setrlimit(resource, &limit);
}

[[noreturn]] void EndPastMemoryLimit() {
    _exit(ExitPastMemoryLimit);
}

#if defined(GAME_ADDRESS_SANITIZER)
bool InTheBox = false;

// The address sanitizer reports a failed allocation instead of throwing std::bad_alloc, and
// its report takes memory of its own.
void EndIfOutOfMemory(const char* report) {
    if (std::strstr(report, "out of memory") != nullptr || std::strstr(report, "allocation-size-too-big") != nullptr) {
        EndPastMemoryLimit();
    }
}
#endif

// Only what the import needs: standard input, output and error, and the answer.
void CloseInheritedDescriptors(int answer) {
    if (answer != AnswerDescriptor) {
        dup2(answer, AnswerDescriptor);
        close(answer);
    }
    if (close_range(AnswerDescriptor + 1, ~0u, 0) != 0) {  // a kernel older than 5.9
        for (long descriptor = AnswerDescriptor + 1; descriptor < sysconf(_SC_OPEN_MAX); ++descriptor) {
            close(static_cast<int>(descriptor));
        }
    }
}

// The box, set up in the child before the importer runs. The signals of a crash end the
// child whatever handlers the builder's process had installed (a fuzzer's, a sanitizer's),
// so that the parent sees how it ended.
void EnterBox(const ImportLimits& limits, int answer) {
    CloseInheritedDescriptors(answer);
    for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGXCPU}) {
        std::signal(signal, SIG_DFL);
    }
    SetLimit(RLIMIT_CORE, 0, 0);
    SetLimit(RLIMIT_NOFILE, MaxImportFiles, MaxImportFiles);
    // SIGXCPU at the limit, SIGKILL a second later should it be caught.
    SetLimit(RLIMIT_CPU, limits.cpuSeconds, limits.cpuSeconds + 1);
    const rlim_t addressSpace = CurrentAddressSpace() + limits.memoryBytes;
    // The soft limit only: a sanitizer's report of the failed allocation takes the rest back.
    rlimit hardLimit = {};
    getrlimit(RLIMIT_AS, &hardLimit);
    SetLimit(RLIMIT_AS, addressSpace, hardLimit.rlim_max);
    std::set_new_handler(EndPastMemoryLimit);
#if defined(GAME_ADDRESS_SANITIZER)
    __sanitizer_set_death_callback(nullptr);
    __asan_set_error_report_callback(EndIfOutOfMemory);
    InTheBox = true;
#endif
}

std::string DescribeEnd(int status) {
    if (WIFSIGNALED(status)) {
        return "ended by signal " + std::to_string(WTERMSIG(status)) + " (" + strsignal(WTERMSIG(status)) + ")";
    }
    return WIFEXITED(status) ? "exit status " + std::to_string(WEXITSTATUS(status)) : "no answer";
}

struct ChildEnd {
    bool finished;  // before the deadline
    int status;
    uint64_t cpuSeconds;
};

// Why the import ended without an answer, naming the limit it went past.
std::string DescribeCutShort(const ChildEnd& end, const ImportLimits& limits) {
    if (!end.finished) {
        return "it took longer than " + DescribeDuration(limits.deadline);
    }
    const bool pastCpu = WIFSIGNALED(end.status) &&
                         (WTERMSIG(end.status) == SIGXCPU || (WTERMSIG(end.status) == SIGKILL && end.cpuSeconds >= limits.cpuSeconds));
    if (pastCpu) {
        return "it went past its CPU time limit of " + DescribeDuration(std::chrono::seconds(limits.cpuSeconds));
    }
    if (WIFEXITED(end.status) && WEXITSTATUS(end.status) == ExitPastMemoryLimit) {
        return "it went past its memory limit of " + DescribeMemory(limits.memoryBytes);
    }
    return DescribeEnd(end.status);
}

}  // namespace

#if defined(GAME_ADDRESS_SANITIZER)
// Called by the address sanitizer as a report begins: in the box, the report gets the memory
// that the limit took, so that it can be written and the child end as EndIfOutOfMemory says.
extern "C" void __asan_on_error() {
    rlimit limit = {};
    if (InTheBox && getrlimit(RLIMIT_AS, &limit) == 0) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_AS, &limit);
    }
}
#endif

uint64_t MemoryLimit(uint64_t sourceSize) {
    return ImportMemoryFixed + ImportMemoryPerSourceByte * sourceSize;
}

uint64_t CpuLimit(uint64_t sourceSize) {
    return ImportCpuSecondsFixed + ImportCpuSecondsPerMebibyte * (sourceSize >> 20);
}

bool ImportModelApart(const std::string& path, MeshData& mesh, std::vector<std::string>& warnings,
                      std::string& error, std::ostream& progress) {
    const ImportLimits limits = LimitsOf(path);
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
        EnterBox(limits, ends[1]);
        MeshData imported;
        std::vector<std::string> found;
        std::string problem;
        const bool done = ImportModel(path, imported, found, problem);
        WriteAll(AnswerDescriptor, EncodeAnswer(done, imported, found, problem));
        _exit(0);  // nothing of the parent's is flushed or destroyed twice
    }
    close(ends[1]);
    std::string answer;
    const auto note = [&] {
        progress << path << ": still importing after "
                 << DescribeDuration(limits.deadline / ShareOfDeadlineBeforeTheNote) << " (it is stopped after "
                 << DescribeDuration(limits.deadline) << ")" << std::endl;
    };
    ChildEnd end = {ReadAll(ends[0], limits.deadline, note, answer), 0, 0};
    if (!end.finished) {
        kill(child, SIGKILL);
    }
    close(ends[0]);
    rusage usage = {};
    while (wait4(child, &end.status, 0, &usage) < 0 && errno == EINTR) {
    }
    end.cpuSeconds = static_cast<uint64_t>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec);
    bool imported = false;
    if (!end.finished || !WIFEXITED(end.status) || WEXITSTATUS(end.status) != 0 ||
        !DecodeAnswer(answer, imported, mesh, warnings, error)) {
        mesh = MeshData();
        warnings.clear();
        error = path + ": its import was cut short: " + DescribeCutShort(end, limits);
        return false;
    }
    return imported;
}
