// The file functions on the paths the game takes: CreateFileA, GetFileSizeEx, ReadFile and
// CloseHandle for shaders, fopen_s with fseek, ftell and fread for the data files. Every case
// works in a scratch directory of its own.
#include "Platform/Win32.h"

#include <gtest/gtest.h>

#include <errno.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Checks what the Win32 file calls and the C run time's streams give for real files: sizes, bytes
// read, error codes and share conflicts. The fixture makes an empty directory before each case and
// removes it afterwards; the cases name files in it through PathOf and fill them through
// WriteFile. The share mode cases add a second layer: Open turns an Opener into an OpenFile, which
// carries a handle or a stream with the matching error value. Each of those cases holds one
// opening, tries a second, closes both and tries the second way again.
class Files : public testing::Test {
protected:
    void SetUp() override {
        const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
        m_directory = std::filesystem::temp_directory_path() /
                      (std::string("conformance-") + test->test_suite_name() + "-" + test->name());
        // An interrupted run can leave the directory behind, and create_directories returns false
        // for one that exists, so without this the assertion below would fail.
        std::filesystem::remove_all(m_directory);
        // A parameterized test has a slash in its suite name and in its own name, so the path is
        // then several directories deep and needs create_directories, not create_directory.
        ASSERT_TRUE(std::filesystem::create_directories(m_directory));
    }
    void TearDown() override {
        // With an error code the removal does not throw, so a file still open after a failed
        // assertion does not add a second failure here.
        std::error_code ignored;
        std::filesystem::remove_all(m_directory, ignored);
    }

    std::string PathOf(const char* name) const { return (m_directory / name).string(); }

    std::string WriteFile(const char* name, const std::string& content) const {
        const std::string path = PathOf(name);
        // The temporary stream is closed at the end of this statement, so no writer holds the file
        // when a case opens it. Binary mode keeps each newline one byte, which makes the size on
        // disk equal content.size().
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

    std::filesystem::path m_directory;
};

// How the shader reader opens a file.
HANDLE OpenForReading(const std::string& path, DWORD shareMode = FILE_SHARE_READ) {
    // OPEN_EXISTING never creates a file, so a missing one fails, as OpenFailuresGiveTheirCodes
    // expects.
    return CreateFileA(path.c_str(), FILE_GENERIC_READ, shareMode, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
}

// --- CreateFileA, GetFileSizeEx, ReadFile, CloseHandle ---------------------------------------

TEST_F(Files, ReadBackWholeWithOneByteToSpare) {
    // The length is given because the text holds a zero byte: 15 characters up to the newline, the
    // zero and "tail" make 20. Without it the string would end at the zero.
    const std::string content("void main() {}\n\0tail", 20);
    const HANDLE file = OpenForReading(WriteFile("shader.txt", content));
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    LARGE_INTEGER size = {};
    ASSERT_TRUE(GetFileSizeEx(file, &size));
    EXPECT_EQ(size.QuadPart, static_cast<LONGLONG>(content.size()));

    // The buffer has 21 bytes for a file of 20: ReadFile must succeed with the shorter count and
    // leave the last '#' untouched.
    std::string buffer(content.size() + 1, '#');
    DWORD read = 0;
    ASSERT_TRUE(ReadFile(file, &buffer[0], static_cast<DWORD>(buffer.size()), &read, nullptr));
    EXPECT_EQ(read, content.size());
    EXPECT_EQ(buffer.substr(0, read), content);
    EXPECT_EQ(buffer.back(), '#');
    EXPECT_TRUE(CloseHandle(file));

    EXPECT_FALSE(CloseHandle(file));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(Files, EmptyFileHasSizeZeroAndReadsNothing) {
    const HANDLE file = OpenForReading(WriteFile("empty.txt", ""));
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    LARGE_INTEGER size = {};
    // A value other than zero beforehand shows that the zero comes from the call; the same goes
    // for the read count below.
    size.QuadPart = 42;
    ASSERT_TRUE(GetFileSizeEx(file, &size));
    EXPECT_EQ(size.QuadPart, 0);
    char buffer[8];
    DWORD read = 42;
    // Reading at the end of a file is a success with a count of zero, not a failure.
    EXPECT_TRUE(ReadFile(file, buffer, 1, &read, nullptr));
    EXPECT_EQ(read, 0u);
    EXPECT_TRUE(CloseHandle(file));
}

TEST_F(Files, EitherSeparatorIsAccepted) {
    const std::string path = WriteFile("shader.txt", "x");
    for (const char separator : {'/', '\\'}) {
        std::string spelled = path;
        for (char& c : spelled) {
            c = c == '/' || c == '\\' ? separator : c;
        }
        const HANDLE file = OpenForReading(spelled);
        EXPECT_NE(file, INVALID_HANDLE_VALUE) << spelled;
        EXPECT_TRUE(CloseHandle(file)) << spelled;
    }
}

TEST_F(Files, OpenFailuresGiveTheirCodes) {
    struct Row {
        std::string path;
        DWORD error;
    };
    // A missing last component and a missing directory have different codes. A directory itself is
    // refused, since OpenForReading does not pass FILE_FLAG_BACKUP_SEMANTICS.
    const Row rows[] = {
        {PathOf("missing.txt"), ERROR_FILE_NOT_FOUND},
        {PathOf("missing/shader.txt"), ERROR_PATH_NOT_FOUND},
        {m_directory.string(), ERROR_ACCESS_DENIED},
    };
    for (const Row& row : rows) {
        // Clears what an earlier row left, so that the code checked below comes from this opening.
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(OpenForReading(row.path), INVALID_HANDLE_VALUE) << row.path;
        EXPECT_EQ(GetLastError(), row.error) << row.path;
    }
}

TEST_F(Files, SizeOfAFileBeyondTwoGigabytesIsWhole) {
    const std::string path = WriteFile("large.txt", "");
    // 2147483653, which cut to a signed 32-bit number would be -2147483643. The 1 is widened
    // before the shift because it would not fit an int afterwards.
    const uintmax_t largeSize = (uintmax_t{1} << 31) + 5;
    std::filesystem::resize_file(path, largeSize);
    const HANDLE file = OpenForReading(path);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    LARGE_INTEGER size = {};
    ASSERT_TRUE(GetFileSizeEx(file, &size));
    EXPECT_EQ(static_cast<uintmax_t>(size.QuadPart), largeSize);
    EXPECT_TRUE(CloseHandle(file));
}

// --- fopen_s and the stream functions --------------------------------------------------------

TEST_F(Files, FopenReadsTheFileAsDataFilesAreRead) {
    const std::string content("mesh\0bytes", 10);
    FILE* file = nullptr;
    ASSERT_EQ(fopen_s(&file, WriteFile("mesh.msh", content).c_str(), "rb"), 0);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(fseek(file, 0, SEEK_END), 0);
    EXPECT_EQ(ftell(file), static_cast<long>(content.size()));
    // Without going back to the start, fread would begin at the end and return 0.
    rewind(file);
    std::string buffer(content.size(), '\0');
    EXPECT_EQ(fread(&buffer[0], 1, buffer.size(), file), content.size());
    EXPECT_EQ(buffer, content);
    EXPECT_EQ(fclose(file), 0);
}

TEST_F(Files, FopenOfAnEmptyFileMeasuresZero) {
    FILE* file = nullptr;
    ASSERT_EQ(fopen_s(&file, WriteFile("empty.msh", "").c_str(), "rb"), 0);
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(fseek(file, 0, SEEK_END), 0);
    EXPECT_EQ(ftell(file), 0);
    rewind(file);
    char buffer[4];
    EXPECT_EQ(fread(buffer, 1, sizeof buffer, file), 0u);
    EXPECT_EQ(fclose(file), 0);
}

TEST_F(Files, FopenRefusesWhatItCannotOpen) {
    struct Row {
        std::string path;
        errno_t error;
    };
    // Unlike CreateFileA, the C run time gives the same ENOENT for a missing file and a missing
    // directory.
    const Row rows[] = {
        {PathOf("missing.msh"), ENOENT},
        {PathOf("missing/mesh.msh"), ENOENT},
        {m_directory.string(), EACCES},
    };
    for (const Row& row : rows) {
        // Any pointer that is not null will do: it is never used as a stream, and shows that
        // fopen_s itself sets null on failure.
        FILE* file = reinterpret_cast<FILE*>(this);
        EXPECT_EQ(fopen_s(&file, row.path.c_str(), "rb"), row.error) << row.path;
        EXPECT_EQ(file, nullptr) << row.path;
    }
}

// The C run time's long is 32 bits on Windows: ftell cannot give a position beyond it, and the
// data file reader takes the negative result for a failure instead of a size.
TEST_F(Files, FtellCannotTellAPositionBeyondTwoGigabytes) {
    const std::string path = WriteFile("large.msh", "");
    // 2147483648 is one more than the largest 32-bit long. The seek below still succeeds, as its
    // offset is 0 from the end.
    std::filesystem::resize_file(path, uintmax_t{1} << 31);
    FILE* file = nullptr;
    ASSERT_EQ(fopen_s(&file, path.c_str(), "rb"), 0);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(fseek(file, 0, SEEK_END), 0);
    EXPECT_LT(ftell(file), 0L);
    EXPECT_EQ(fclose(file), 0);
}

// --- Share modes -----------------------------------------------------------------------------

// The ways the layer can hold a file open.
enum class Opener { ReadSharingRead, ReadSharingNothing, ReadSharingAll, FopenRead, FopenUpdate };

// ReadSharingRead is CreateFileA for reading with FILE_SHARE_READ, ReadSharingAll with
// FILE_SHARE_READ | FILE_SHARE_WRITE; FopenUpdate is fopen_s in "r+b".
const char* NameOf(Opener opener) {
    // The names also become parts of test names, so they must stay distinct and hold only letters,
    // digits or underscores.
    switch (opener) {
    case Opener::ReadSharingRead:
        return "ReadSharingRead";
    case Opener::ReadSharingNothing:
        return "ReadSharingNothing";
    case Opener::ReadSharingAll:
        return "ReadSharingAll";
    case Opener::FopenRead:
        return "FopenRead";
    case Opener::FopenUpdate:
        return "FopenUpdate";
    }
    return "";
}

// At most one of handle and stream is set. Nothing is closed on destruction, so the holder must
// call Close, and a copy must not be closed as well. Close resets all the fields, so calling it
// again, or on a refused opening, closes nothing.
struct OpenFile {
    HANDLE handle = INVALID_HANDLE_VALUE;
    FILE* stream = nullptr;
    DWORD error = ERROR_SUCCESS;  // CreateFileA's last error when it failed
    errno_t errnoValue = 0;       // fopen_s's result

    bool IsOpen() const { return handle != INVALID_HANDLE_VALUE || stream != nullptr; }
    void Close() {
        if (handle != INVALID_HANDLE_VALUE) {
            CloseHandle(handle);
        }
        if (stream != nullptr) {
            fclose(stream);
        }
        *this = OpenFile();
    }
};

OpenFile Open(Opener opener, const std::string& path) {
    OpenFile file;
    switch (opener) {
    case Opener::ReadSharingRead:
        file.handle = OpenForReading(path, FILE_SHARE_READ);
        break;
    case Opener::ReadSharingNothing:
        file.handle = OpenForReading(path, 0);
        break;
    case Opener::ReadSharingAll:
        file.handle = OpenForReading(path, FILE_SHARE_READ | FILE_SHARE_WRITE);
        break;
    case Opener::FopenRead:
        file.errnoValue = fopen_s(&file.stream, path.c_str(), "rb");
        return file;
    case Opener::FopenUpdate:
        file.errnoValue = fopen_s(&file.stream, path.c_str(), "r+b");
        return file;
    }
    // The last error is read before another call can change it. The fopen_s ways have returned
    // already and leave error at ERROR_SUCCESS.
    file.error = file.handle == INVALID_HANDLE_VALUE ? GetLastError() : ERROR_SUCCESS;
    return file;
}

struct ShareRow {
    Opener held;
    Opener second;
    bool opens;
};

// GoogleTest finds this by the argument's namespace and uses it to show the parameter in its
// messages.
void PrintTo(const ShareRow& row, std::ostream* out) {
    *out << NameOf(row.held) << " then " << NameOf(row.second);
}

// Files already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class ShareModes : public Files, public testing::WithParamInterface<ShareRow> {};

// Windows opens a file a second time only when each opening shares the access of the other:
// fopen_s shares reading when it only reads, and nothing when it writes. A refused CreateFileA
// gives ERROR_SHARING_VIOLATION, a refused fopen_s EACCES.
TEST_P(ShareModes, SecondOpeningIsRefusedUnlessBothShareTheirAccess) {
    const ShareRow row = GetParam();
    const std::string path = WriteFile("shared.txt", "content");
    OpenFile held = Open(row.held, path);
    ASSERT_TRUE(held.IsOpen()) << NameOf(row.held);
    OpenFile second = Open(row.second, path);
    EXPECT_EQ(second.IsOpen(), row.opens) << NameOf(row.second) << " while " << NameOf(row.held) << " is open";
    // The comparison relies on the fopen_s ways standing last in Opener; a new CreateFileA way
    // must go before FopenRead.
    if (!row.opens && row.second >= Opener::FopenRead) {
        EXPECT_EQ(second.errnoValue, EACCES);
    } else if (!row.opens) {
        EXPECT_EQ(second.error, static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    }
    second.Close();
    held.Close();

    // The same way of opening now succeeds, which shows that a refusal came from the held file and
    // not from the path or the mode.
    OpenFile afterwards = Open(row.second, path);
    EXPECT_TRUE(afterwards.IsOpen()) << "once the first is closed";
    afterwards.Close();
}

constexpr Opener RS = Opener::ReadSharingRead;
constexpr Opener RN = Opener::ReadSharingNothing;
constexpr Opener RA = Opener::ReadSharingAll;
constexpr Opener FR = Opener::FopenRead;
constexpr Opener FU = Opener::FopenUpdate;

// Both directions count. RS then FU fails because the held file does not share writing. RA then FU
// fails although RA shares writing, because FU shares nothing while RA already reads. RA then RS
// opens: both only read, and both share reading.
INSTANTIATE_TEST_SUITE_P(EachShareMode, ShareModes,
                         testing::Values(ShareRow{RS, RS, true}, ShareRow{RS, RN, false}, ShareRow{RS, RA, true},
                                         ShareRow{RS, FR, true}, ShareRow{RS, FU, false},
                                         ShareRow{RN, RS, false}, ShareRow{RN, RA, false},
                                         ShareRow{RN, FR, false}, ShareRow{RN, FU, false},
                                         ShareRow{RA, RS, true}, ShareRow{RA, RN, false}, ShareRow{RA, FU, false},
                                         ShareRow{FR, RS, true}, ShareRow{FR, FR, true},
                                         ShareRow{FR, RN, false}, ShareRow{FR, FU, false},
                                         ShareRow{FU, RS, false}, ShareRow{FU, RA, false},
                                         ShareRow{FU, FR, false}, ShareRow{FU, FU, false}),
                         [](const testing::TestParamInfo<ShareRow>& row) {
                             // Gives names such as ReadSharingReadThenFopenUpdate. They must be
                             // unique within the suite, so a pair may be listed only once.
                             return std::string(NameOf(row.param.held)) + "Then" + NameOf(row.param.second);
                         });

}  // namespace
