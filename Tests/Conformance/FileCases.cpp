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

class Files : public testing::Test {
protected:
    void SetUp() override {
        const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
        m_directory = std::filesystem::temp_directory_path() /
                      (std::string("conformance-") + test->test_suite_name() + "-" + test->name());
        std::filesystem::remove_all(m_directory);
        ASSERT_TRUE(std::filesystem::create_directories(m_directory));
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(m_directory, ignored);
    }

    std::string PathOf(const char* name) const { return (m_directory / name).string(); }

    std::string WriteFile(const char* name, const std::string& content) const {
        const std::string path = PathOf(name);
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

    std::filesystem::path m_directory;
};

// How the shader reader opens a file.
HANDLE OpenForReading(const std::string& path, DWORD shareMode = FILE_SHARE_READ) {
    return CreateFileA(path.c_str(), FILE_GENERIC_READ, shareMode, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
}

// --- CreateFileA, GetFileSizeEx, ReadFile, CloseHandle ---------------------------------------

TEST_F(Files, ReadBackWholeWithOneByteToSpare) {
    const std::string content("void main() {}\n\0tail", 20);
    const HANDLE file = OpenForReading(WriteFile("shader.txt", content));
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    LARGE_INTEGER size = {};
    ASSERT_TRUE(GetFileSizeEx(file, &size));
    EXPECT_EQ(size.QuadPart, static_cast<LONGLONG>(content.size()));

    std::string buffer(content.size() + 1, '#');
    DWORD read = 0;
    ASSERT_TRUE(ReadFile(file, &buffer[0], static_cast<DWORD>(buffer.size()), &read, nullptr));
    EXPECT_EQ(read, content.size());
    EXPECT_EQ(buffer.substr(0, read), content);
    EXPECT_EQ(buffer.back(), '#');
    EXPECT_TRUE(CloseHandle(file));
}

TEST_F(Files, EmptyFileHasSizeZeroAndReadsNothing) {
    const HANDLE file = OpenForReading(WriteFile("empty.txt", ""));
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    LARGE_INTEGER size = {};
    size.QuadPart = 42;
    ASSERT_TRUE(GetFileSizeEx(file, &size));
    EXPECT_EQ(size.QuadPart, 0);
    char buffer[8];
    DWORD read = 42;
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
    const Row rows[] = {
        {PathOf("missing.txt"), ERROR_FILE_NOT_FOUND},
        {PathOf("missing/shader.txt"), ERROR_PATH_NOT_FOUND},
        {m_directory.string(), ERROR_ACCESS_DENIED},
    };
    for (const Row& row : rows) {
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(OpenForReading(row.path), INVALID_HANDLE_VALUE) << row.path;
        EXPECT_EQ(GetLastError(), row.error) << row.path;
    }
}

TEST_F(Files, SizeOfAFileBeyondTwoGigabytesIsWhole) {
    const std::string path = WriteFile("large.txt", "");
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
    const Row rows[] = {
        {PathOf("missing.msh"), ENOENT},
        {PathOf("missing/mesh.msh"), ENOENT},
    };
    for (const Row& row : rows) {
        FILE* file = reinterpret_cast<FILE*>(this);
        EXPECT_EQ(fopen_s(&file, row.path.c_str(), "rb"), row.error) << row.path;
        EXPECT_EQ(file, nullptr) << row.path;
    }
}

}  // namespace
