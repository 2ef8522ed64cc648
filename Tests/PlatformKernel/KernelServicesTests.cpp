// The POSIX half of the platform layer where it is ours alone: the test controls that fail its
// calls, the recorded debugger output, and what only a POSIX system can do to it (FIFOs, a
// closed pipe on standard error). What Win32 itself does is stated in Tests/Conformance.
#include "Platform/TestHooks.h"
#include "Platform/Testing.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace {

// --- Debugger output -------------------------------------------------------------------------

TEST(DebugOutput, GoesToStandardErrorUnchangedAndIsRecorded) {
    // mkstemp overwrites the X's in place, so the array must be writable and afterwards holds the
    // real name for unlink.
    char path[] = "/tmp/debug-output-XXXXXX";
    const int capture = mkstemp(path);
    ASSERT_GE(capture, 0);
    fflush(stderr);
    // Descriptor 2 is put back before anything is checked. An assertion that left the test in
    // between would leave standard error pointing at the temporary file for all later tests.
    const int savedStderr = dup(2);
    dup2(capture, 2);
    OutputDebugStringA("first line\r\n");
    OutputDebugStringA("no break");
    fflush(stderr);
    dup2(savedStderr, 2);
    close(savedStderr);

    char written[64] = {};
    // The duplicated descriptors share one file offset, which the writes have moved to the end.
    // pread names offset 0 itself and so needs no seek.
    const ssize_t count = pread(capture, written, sizeof written - 1, 0);
    close(capture);
    unlink(path);
    EXPECT_EQ(std::string(written, count > 0 ? static_cast<size_t>(count) : 0), "first line\r\nno break");
    ASSERT_EQ(Testing::DebugOutput().size(), 2u);
    EXPECT_EQ(Testing::DebugOutput()[0], "first line\r\n");
    EXPECT_EQ(Testing::DebugOutput()[1], "no break");
}

// `Game 2>&1 | head`: once the reader has gone, reports must still not end the program.
TEST(DebugOutput, ClosedPipeOnStandardErrorIsIgnored) {
    // The block runs in a child process, so redirecting descriptor 2, or dying of SIGPIPE, cannot
    // reach the test program. Exit code 2 means that no pipe could be made, 3 that the calls left
    // errno changed; death by a signal fails ExitedWithCode too.
    EXPECT_EXIT(
        {
            int pipeEnds[2];
            if (pipe(pipeEnds) != 0) {
                _exit(2);
            }
            close(pipeEnds[0]);
            dup2(pipeEnds[1], 2);
            errno = 0;
            OutputDebugStringA("nobody reads this\r\n");
            OutputDebugStringA("nor this\r\n");
            _exit(errno == 0 ? 0 : 3);
        },
        testing::ExitedWithCode(0), "");
}

// --- Performance counter ---------------------------------------------------------------------

TEST(PerformanceCounter, ControlsFailItOrGiveAnyFrequency) {
    // 42 is a marker: if it is still there after a failed call, nothing was written to the output.
    LARGE_INTEGER value = {};
    value.QuadPart = 42;
    Testing::FailNextCall("QueryPerformanceFrequency", ERROR_INVALID_FUNCTION);
    EXPECT_FALSE(QueryPerformanceFrequency(&value));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FUNCTION));
    EXPECT_EQ(value.QuadPart, 42) << "a failed call writes nothing";

    Testing::SetPerformanceFrequency(0);
    EXPECT_TRUE(QueryPerformanceFrequency(&value));
    EXPECT_EQ(value.QuadPart, 0);

    // The 2 picks the second call from here: the first succeeds, the second fails, the third
    // succeeds again. The marker has to be set anew in between because the successful first call
    // overwrites it.
    Testing::FailCall("QueryPerformanceCounter", 2, ERROR_ACCESS_DENIED);
    EXPECT_TRUE(QueryPerformanceCounter(&value));
    value.QuadPart = 42;
    EXPECT_FALSE(QueryPerformanceCounter(&value));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(value.QuadPart, 42);
    EXPECT_TRUE(QueryPerformanceCounter(&value));

    // Failed calls are logged as well as successful ones, in the order made: two for the
    // frequency, then three for the counter.
    const std::vector<std::string> expected = {"QueryPerformanceFrequency", "QueryPerformanceFrequency",
                                               "QueryPerformanceCounter", "QueryPerformanceCounter",
                                               "QueryPerformanceCounter"};
    EXPECT_EQ(Testing::FailableCallsMade(), expected);
}

// --- Files -----------------------------------------------------------------------------------

class Files : public testing::Test {
protected:
    // Each test gets a directory of its own. If an assertion fails here, GoogleTest skips the test
    // body but still runs TearDown.
    void SetUp() override {
        char directory[] = "/tmp/kernel-files-XXXXXX";
        ASSERT_NE(mkdtemp(directory), nullptr);
        m_directory = directory;
        m_path = m_directory + "/shader.txt";
        FILE* file = fopen(m_path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        fwrite(m_content.data(), 1, m_content.size(), file);
        fclose(file);
    }
    // rmdir removes only an empty directory, so the file goes first, and a test that adds another
    // file must unlink it itself.
    void TearDown() override {
        unlink(m_path.c_str());
        rmdir(m_directory.c_str());
    }

    // OPEN_EXISTING never creates a file. Failure is INVALID_HANDLE_VALUE, not null, and the
    // caller closes the handle it gets.
    HANDLE Open(const std::string& path) {
        return CreateFileA(path.c_str(), FILE_GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    }

    // The count includes the entries "." and ".." and the descriptor opendir itself uses. These
    // are the same each time, so only the difference between two counts has a meaning.
    static int OpenDescriptors() {
        int count = 0;
        DIR* directory = opendir("/proc/self/fd");
        while (directory != nullptr && readdir(directory) != nullptr) {
            ++count;
        }
        if (directory != nullptr) {
            closedir(directory);
        }
        return count;
    }

    std::string m_directory;
    std::string m_path;
    // The explicit length keeps the zero byte and what follows it: 15 characters up to the line
    // break, the zero, and 4 of "tail" make 20. Reading that stopped at a zero or translated line
    // ends would show up as a wrong size.
    const std::string m_content = std::string("void main() {}\n\0tail", 20);
};

TEST_F(Files, InjectedFailuresGiveTheFailureResultAndCode) {
    const HANDLE file = Open(m_path);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    LARGE_INTEGER size = {};
    char buffer[64];
    // A value no read here can give, so that the 0 expected below must have been written by the
    // failed call.
    DWORD read = 99;

    Testing::FailNextCall("GetFileSizeEx", ERROR_ACCESS_DENIED);
    EXPECT_FALSE(GetFileSizeEx(file, &size));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_TRUE(GetFileSizeEx(file, &size));

    Testing::FailNextCall("ReadFile", ERROR_HANDLE_EOF);
    EXPECT_FALSE(ReadFile(file, buffer, sizeof buffer, &read, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_HANDLE_EOF));
    EXPECT_EQ(read, 0u);
    EXPECT_TRUE(ReadFile(file, buffer, sizeof buffer, &read, nullptr));
    EXPECT_EQ(read, m_content.size()) << "the failed read consumed nothing";
    EXPECT_TRUE(CloseHandle(file));

    Testing::FailNextCall("CreateFileA", ERROR_SHARING_VIOLATION);
    EXPECT_EQ(Open(m_path), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
}

// An injected CloseHandle failure reports the error but still releases the file: the descriptor
// count returns to its earlier value and the handle no longer works. An injected FreeLibrary
// failure, by contrast, keeps the library loaded.
TEST_F(Files, FailedCloseLeavesNothingOpen) {
    const int descriptorsBefore = OpenDescriptors();
    const HANDLE file = Open(m_path);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    Testing::FailNextCall("CloseHandle", ERROR_INVALID_HANDLE);
    EXPECT_FALSE(CloseHandle(file));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(OpenDescriptors(), descriptorsBefore);
    LARGE_INTEGER size = {};
    EXPECT_FALSE(GetFileSizeEx(file, &size));
}

TEST_F(Files, InjectedFopenFailureGivesTheErrnoOfItsCode) {
    // The fixture's address serves only as a non-null marker and is never used as a FILE. It shows
    // that a failing fopen_s sets the pointer to null itself.
    FILE* file = reinterpret_cast<FILE*>(this);
    Testing::FailNextCall("fopen_s", ERROR_ACCESS_DENIED);
    // fopen_s returns its error as an errno value, so the injected Win32 code has to come back
    // translated: ERROR_ACCESS_DENIED as EACCES.
    EXPECT_EQ(fopen_s(&file, m_path.c_str(), "rb"), EACCES);
    EXPECT_EQ(file, nullptr);
}

// The data files' way of reading: size from the end, rewind, one fread of the whole.
size_t ReadWholeAsDataFilesDo(FILE* file, long* size) {
    // The caller gets two numbers to compare: the size found by seeking, through the pointer, and
    // the bytes fread delivered, as the result. The stream must be open and seekable, and stays
    // the caller's to close.
    fseek(file, 0, SEEK_END);
    *size = ftell(file);
    rewind(file);
    std::string buffer(static_cast<size_t>(*size), '\0');
    return fread(&buffer[0], 1, buffer.size(), file);
}

// The request is matched by function name, so the fopen_s in between does not use it up. Of the 20
// bytes, the first fread delivers 19 while the measured size stays 20; the second reading gets all
// 20.
TEST_F(Files, InjectedFreadComesUpOneByteShortOnce) {
    Testing::FailNextCall("fread", 0);
    FILE* file = nullptr;
    ASSERT_EQ(fopen_s(&file, m_path.c_str(), "rb"), 0);
    long size = 0;
    EXPECT_EQ(ReadWholeAsDataFilesDo(file, &size), m_content.size() - 1);
    EXPECT_EQ(size, static_cast<long>(m_content.size()));
    EXPECT_EQ(fclose(file), 0);

    ASSERT_EQ(fopen_s(&file, m_path.c_str(), "rb"), 0);
    EXPECT_EQ(ReadWholeAsDataFilesDo(file, &size), m_content.size()) << "the request is used up";
    fclose(file);
}

// A FIFO given as a shader or data file: Windows has none, so the layer refuses it as it
// refuses a directory, and at once, where opening it would wait for a writer for ever. The alarm
// ends the test instead if the opening blocks.
TEST_F(Files, FifoIsRefusedWithoutWaitingForAWriter) {
    const std::string fifo = m_directory + "/shader.fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // SIGALRM ends the whole test program by default, so the alarm must be cancelled below, or it
    // would strike a later test.
    alarm(10);
    // Clearing the last error first keeps a code left by an earlier call from passing the check.
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(Open(fifo), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    FILE* file = reinterpret_cast<FILE*>(this);
    EXPECT_EQ(fopen_s(&file, fifo.c_str(), "rb"), EACCES);
    EXPECT_EQ(file, nullptr);
    alarm(0);
    unlink(fifo.c_str());
}

// --- Modules ---------------------------------------------------------------------------------

TEST(Modules, OpenGlLibraryGivesItsFunctionsUntilFreed) {
    // The mixed case is deliberate input: the name is accepted here as it is in lower case in the
    // tests below.
    const HMODULE library = LoadLibraryA("OpenGL32.DLL");
    ASSERT_NE(library, nullptr);
    EXPECT_NE(GetProcAddress(library, "glClear"), nullptr);
    EXPECT_NE(GetProcAddress(library, "glGenBuffers"), nullptr);

    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(GetProcAddress(library, "glNoSuchFunction"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));

    // Hiding takes effect on a library already loaded: the name found a moment ago now fails just
    // like an unknown one.
    Testing::HideFromGetProcAddress("glClear");
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(GetProcAddress(library, "glClear"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));

    EXPECT_TRUE(FreeLibrary(library));
    EXPECT_EQ(GetProcAddress(library, "glGenBuffers"), nullptr) << "the handle is no longer loaded";
    EXPECT_FALSE(FreeLibrary(library));

    // Every lookup is recorded, including those that failed and the one made after the library was
    // freed.
    const std::vector<std::string> expected = {"glClear", "glGenBuffers", "glNoSuchFunction", "glClear",
                                               "glGenBuffers"};
    EXPECT_EQ(Testing::GetProcAddressLookups(), expected);
}

TEST(Modules, OtherLibrariesAreNotFound) {
    // Near misses matter most here: the right name with a suffix added, and the file name of the
    // system's own OpenGL library, are refused like any foreign name.
    const char* const names[] = {"kernel32.dll", "opengl32.dll.so", "libGL.so.1", ""};
    for (const char* name : names) {
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(LoadLibraryA(name), nullptr) << name;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND)) << name;
    }
}

TEST(Modules, InjectedFailuresGiveTheFailureResultAndCode) {
    Testing::FailNextCall("LoadLibraryA", ERROR_NOT_ENOUGH_MEMORY);
    EXPECT_EQ(LoadLibraryA("opengl32.dll"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));

    // The same call now succeeds, since the injected failure was used up by the one before.
    const HMODULE library = LoadLibraryA("opengl32.dll");
    ASSERT_NE(library, nullptr);
    Testing::FailNextCall("GetProcAddress", ERROR_INVALID_HANDLE);
    EXPECT_EQ(GetProcAddress(library, "glClear"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    Testing::FailNextCall("FreeLibrary", ERROR_ACCESS_DENIED);
    EXPECT_FALSE(FreeLibrary(library));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_TRUE(FreeLibrary(library)) << "the injected failure released nothing";
}

// --- Test controls seen from the hooks -------------------------------------------------------

TEST(TestControls, MessageBoxesAreRecordedAndAnsweredInOrder) {
    // The handle belongs to no window; it only has to come back unchanged in the record.
    const HWND owner = reinterpret_cast<HWND>(0x1234);
    Testing::ScriptMessageBoxAnswer(IDNO);
    int answer = 0;
    ASSERT_TRUE(Platform::AnswerMessageBoxForTest(owner, "Are you sure?", "Quit", MB_YESNO | MB_ICONQUESTION, &answer));
    EXPECT_EQ(answer, IDNO);

    // The handler is a lambda without captures, so its counter must be static. Setting it to zero
    // separately keeps the test right when it is repeated in one process.
    static int unscripted = 0;
    unscripted = 0;
    Testing::SetUnscriptedMessageBoxHandler([](const Testing::MessageBoxRecord&) { ++unscripted; });
    // With no scripted answer left, the handler runs once for each box and the answer follows the
    // buttons: IDOK for MB_OK, IDYES for MB_YESNO. The scripted box above did not reach the
    // handler, hence 2 and not 3.
    ASSERT_TRUE(Platform::AnswerMessageBoxForTest(nullptr, "Failed", nullptr, MB_OK, &answer));
    EXPECT_EQ(answer, IDOK);
    ASSERT_TRUE(Platform::AnswerMessageBoxForTest(nullptr, "Sure?", "", MB_YESNO, &answer));
    EXPECT_EQ(answer, IDYES);
    EXPECT_EQ(unscripted, 2);

    const std::vector<Testing::MessageBoxRecord>& boxes = Testing::MessageBoxesShown();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].owner, owner);
    EXPECT_EQ(boxes[0].text, "Are you sure?");
    EXPECT_TRUE(boxes[0].hasCaption);
    EXPECT_EQ(boxes[0].caption, "Quit");
    EXPECT_EQ(boxes[0].flags, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
    EXPECT_EQ(boxes[0].answer, IDNO);
    // A null caption and an empty one are told apart: hasCaption is false for the first, true for
    // the second.
    EXPECT_FALSE(boxes[1].hasCaption);
    EXPECT_EQ(boxes[1].owner, nullptr);
    EXPECT_TRUE(boxes[2].hasCaption);
    EXPECT_EQ(boxes[2].caption, "");
}

TEST(TestControls, KeyStateOverridesOnlyTheKeySet) {
    // 0x8000 is the high bit, which Win32 uses for a key that is down. As a SHORT it is negative,
    // hence the casts.
    Testing::SetKeyState('W', static_cast<SHORT>(0x8000));
    SHORT state = 0;
    ASSERT_TRUE(Platform::KeyStateOverride('W', &state));
    EXPECT_EQ(state, static_cast<SHORT>(0x8000));
    EXPECT_FALSE(Platform::KeyStateOverride('S', &state));
    Testing::Reset();
    EXPECT_FALSE(Platform::KeyStateOverride('W', &state));
}

// The failure request is still pending when Reset runs. The query after it therefore succeeds, and
// is the only call in the log.
TEST(TestControls, ResetClearsRequestsAndRecords) {
    Testing::FailNextCall("QueryPerformanceCounter", ERROR_ACCESS_DENIED);
    OutputDebugStringA("");
    Testing::Reset();
    LARGE_INTEGER count = {};
    EXPECT_TRUE(QueryPerformanceCounter(&count));
    ASSERT_EQ(Testing::FailableCallsMade().size(), 1u);
    EXPECT_TRUE(Testing::DebugOutput().empty());
}

}  // namespace
