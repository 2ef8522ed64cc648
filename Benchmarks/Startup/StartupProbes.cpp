/*
 * Counts and times the file access and OpenGL object building of the code around it by standing
 * between the callers and the real functions, with everything added to one shared record. The
 * OpenGL calls are caught at run time, by swapping the entry point variables, and so only between
 * installing and uninstalling. The file calls are caught at link time and are counted from the
 * start of the process. Taking the record empties it, which splits the work into phases. The
 * record has no lock, so the wrapped calls must come from one thread.
 */
#include "Startup/StartupProbes.h"

#include "Graphics/OpenGlExtensions.h"
#include "Platform/Win32.h"

#include <time.h>

#include <cstdio>
#include <cstring>

namespace {

StartupProbeRecord g_record;

// The monotonic clock is not moved by changes to the time of day. For example, 2 s and 500000 ns
// give 2000.5.
double Milliseconds() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) * 1e-6;
}

// Adds the time from its construction to its destruction to one of the record's sums.
class PhaseTimer {
public:
    // Holds a reference to the sum, so the sum must outlive the timer.
    explicit PhaseTimer(double& sum) : m_sum(sum), m_start(Milliseconds()) {}
    ~PhaseTimer() { m_sum += Milliseconds() - m_start; }
    // A copy would add the same interval a second time.
    PhaseTimer(const PhaseTimer&) = delete;
    PhaseTimer& operator=(const PhaseTimer&) = delete;

private:
    double& m_sum;
    double m_start;
};

// The length test comes first, so that the subtraction can't point before the text.
// "data/plane.msh" has 14 characters, so the comparison with ".msh" starts at offset 10. Case
// matters.
bool EndsWith(const char* text, const char* ending) {
    const size_t textLength = std::strlen(text);
    const size_t endingLength = std::strlen(ending);
    return textLength >= endingLength && std::strcmp(text + textLength - endingLength, ending) == 0;
}

// Null until the probes are installed; the probes call through these.
PFNGLCOMPILESHADERPROC g_realCompileShader = nullptr;
PFNGLCREATEPROGRAMPROC g_realCreateProgram = nullptr;
PFNGLLINKPROGRAMPROC g_realLinkProgram = nullptr;
PFNGLBUFFERDATAPROC g_realBufferData = nullptr;

void APIENTRY ProbeCompileShader(GLuint shader) {
    // Counted before the call, so a shader that fails to compile counts too. A driver may put off
    // work until the status is queried, and that time is not in the sum.
    ++g_record.shadersCompiled;
    PhaseTimer timer(g_record.compileMilliseconds);
    g_realCompileShader(shader);
}

GLuint APIENTRY ProbeCreateProgram() {
    ++g_record.programsCreated;
    return g_realCreateProgram();
}

void APIENTRY ProbeLinkProgram(GLuint program) {
    ++g_record.programsLinked;
    PhaseTimer timer(g_record.linkMilliseconds);
    g_realLinkProgram(program);
}

void APIENTRY ProbeBufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage) {
    ++g_record.buffersUploaded;
    PhaseTimer timer(g_record.uploadMilliseconds);
    g_realBufferData(target, size, data, usage);
}

}  // namespace

// The file functions of the game's own code, wrapped by the linker (--wrap): the names are
// the C++ symbols of the platform layer's declarations and the C library's fread and fclose.
extern "C" {
// The C++ symbols encode the parameter types, so a changed declaration needs new names here and in
// the linker's options. C linkage keeps these names from being mangled again.
errno_t __real__Z7fopen_sPP8_IO_FILEPKcS3_(FILE** file, const char* fileName, const char* mode);
size_t __real_fread(void* buffer, size_t size, size_t count, FILE* file);
int __real_fclose(FILE* file);
HANDLE __real__Z11CreateFileAPKcjjP20_SECURITY_ATTRIBUTESjjPv(LPCSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD,
                                                              DWORD, HANDLE);
BOOL __real__Z13GetFileSizeExPvP14_LARGE_INTEGER(HANDLE file, LARGE_INTEGER* size);
BOOL __real__Z8ReadFilePvS_jPjP11_OVERLAPPED(HANDLE, LPVOID, DWORD, LPDWORD, LPOVERLAPPED);
BOOL __real__Z11CloseHandlePv(HANDLE object);

errno_t __wrap__Z7fopen_sPP8_IO_FILEPKcS3_(FILE** file, const char* fileName, const char* mode) {
    errno_t result;
    {
        // The block ends the timer before the name is examined. A failed open adds its time but no
        // count.
        PhaseTimer timer(g_record.fileMilliseconds);
        result = __real__Z7fopen_sPP8_IO_FILEPKcS3_(file, fileName, mode);
    }
    if (result == 0) {
        if (EndsWith(fileName, ".msh")) {
            ++g_record.meshFilesOpened;
        } else if (EndsWith(fileName, ".material")) {
            ++g_record.materialFilesOpened;
        } else {
            ++g_record.effectFilesOpened;
        }
    }
    return result;
}

size_t __wrap_fread(void* buffer, size_t size, size_t count, FILE* file) {
    PhaseTimer timer(g_record.fileMilliseconds);
    return __real_fread(buffer, size, count, file);
}

int __wrap_fclose(FILE* file) {
    PhaseTimer timer(g_record.fileMilliseconds);
    return __real_fclose(file);
}

HANDLE __wrap__Z11CreateFileAPKcjjP20_SECURITY_ATTRIBUTESjjPv(LPCSTR name, DWORD access, DWORD share,
                                                              LPSECURITY_ATTRIBUTES security, DWORD disposition,
                                                              DWORD flags, HANDLE templateFile) {
    HANDLE file;
    {
        PhaseTimer timer(g_record.fileMilliseconds);
        file = __real__Z11CreateFileAPKcjjP20_SECURITY_ATTRIBUTESjjPv(name, access, share, security, disposition,
                                                                       flags, templateFile);
    }
    // CreateFileA reports failure with this value, not with null.
    if (file != INVALID_HANDLE_VALUE) {
        ++g_record.shaderFilesOpened;
    }
    return file;
}

BOOL __wrap__Z13GetFileSizeExPvP14_LARGE_INTEGER(HANDLE file, LARGE_INTEGER* size) {
    PhaseTimer timer(g_record.fileMilliseconds);
    return __real__Z13GetFileSizeExPvP14_LARGE_INTEGER(file, size);
}

BOOL __wrap__Z8ReadFilePvS_jPjP11_OVERLAPPED(HANDLE file, LPVOID buffer, DWORD toRead, LPDWORD read,
                                             LPOVERLAPPED overlapped) {
    PhaseTimer timer(g_record.fileMilliseconds);
    return __real__Z8ReadFilePvS_jPjP11_OVERLAPPED(file, buffer, toRead, read, overlapped);
}

// Takes any handle, so closing one that isn't a file adds to the file time too.
BOOL __wrap__Z11CloseHandlePv(HANDLE object) {
    PhaseTimer timer(g_record.fileMilliseconds);
    return __real__Z11CloseHandlePv(object);
}
}

void InstallStartupProbes() {
    // The real functions must be saved before they are replaced. A second install without an
    // uninstall between would save the probes themselves, which would then call themselves without
    // end.
    g_realCompileShader = glCompileShader;
    g_realCreateProgram = glCreateProgram;
    g_realLinkProgram = glLinkProgram;
    g_realBufferData = glBufferData;
    glCompileShader = ProbeCompileShader;
    glCreateProgram = ProbeCreateProgram;
    glLinkProgram = ProbeLinkProgram;
    glBufferData = ProbeBufferData;
    // Drops the file work counted before this point.
    g_record = StartupProbeRecord();
}

// Needs an earlier install, or the entry points become null. The record stays as it is.
void UninstallStartupProbes() {
    glCompileShader = g_realCompileShader;
    glCreateProgram = g_realCreateProgram;
    glLinkProgram = g_realLinkProgram;
    glBufferData = g_realBufferData;
}

StartupProbeRecord TakeStartupProbeRecord() {
    const StartupProbeRecord record = g_record;
    g_record = StartupProbeRecord();
    return record;
}

// The phase becomes the start of each key, as in "scene-mesh-files". It must hold no space,
// because StartupBench's parent process ends the key at the first one.
void PrintStartupProbeRecord(const char* phase, const StartupProbeRecord& record) {
    std::printf("%s-mesh-files %d\n", phase, record.meshFilesOpened);
    std::printf("%s-material-files %d\n", phase, record.materialFilesOpened);
    std::printf("%s-effect-files %d\n", phase, record.effectFilesOpened);
    std::printf("%s-shader-files %d\n", phase, record.shaderFilesOpened);
    std::printf("%s-shaders-compiled %d\n", phase, record.shadersCompiled);
    std::printf("%s-programs-created %d\n", phase, record.programsCreated);
    std::printf("%s-programs-linked %d\n", phase, record.programsLinked);
    std::printf("%s-buffers-uploaded %d\n", phase, record.buffersUploaded);
    std::printf("%s-ms-files %.3f\n", phase, record.fileMilliseconds);
    std::printf("%s-ms-compile %.3f\n", phase, record.compileMilliseconds);
    std::printf("%s-ms-link %.3f\n", phase, record.linkMilliseconds);
    std::printf("%s-ms-upload %.3f\n", phase, record.uploadMilliseconds);
}
