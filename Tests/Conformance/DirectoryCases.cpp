// GetCurrentDirectoryA, with which the game says where it looked for its data.
#include "Platform/Win32.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

std::string CurrentDirectory() {
    char buffer[MAX_PATH] = {};
    const DWORD length = GetCurrentDirectoryA(MAX_PATH, buffer);
    EXPECT_GT(length, 0u);
    EXPECT_LT(length, static_cast<DWORD>(MAX_PATH));
    EXPECT_EQ(std::string(buffer).size(), length) << "the length leaves out the terminator";
    return buffer;
}

TEST(CurrentDirectory, IsTheWorkingDirectory) {
    EXPECT_EQ(std::filesystem::path(CurrentDirectory()), std::filesystem::current_path());
}

TEST(CurrentDirectory, FollowsAChangeOfTheWorkingDirectory) {
    const std::filesystem::path original = std::filesystem::current_path();
    const std::filesystem::path temporary = std::filesystem::canonical(std::filesystem::temp_directory_path());
    std::filesystem::current_path(temporary);
    const std::string changed = CurrentDirectory();
    std::filesystem::current_path(original);
    EXPECT_EQ(std::filesystem::path(changed), temporary);
}

// A buffer that is too small is left as it is, and the size it needs comes back, the
// terminator included.
TEST(CurrentDirectory, ABufferTooSmallGetsTheSizeNeeded) {
    const std::string directory = CurrentDirectory();
    char small[3] = {'x', 'y', 'z'};
    EXPECT_EQ(GetCurrentDirectoryA(sizeof small, small), static_cast<DWORD>(directory.size() + 1));
    EXPECT_EQ(small[0], 'x');
    EXPECT_EQ(GetCurrentDirectoryA(0, nullptr), static_cast<DWORD>(directory.size() + 1));
}

}  // namespace
