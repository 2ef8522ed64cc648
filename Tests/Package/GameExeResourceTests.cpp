// What Windows reads from Game.exe without running it: the version resource that Explorer's
// Details tab shows, and the icons it draws the file with. Read through Windows' own
// functions, so these run in the Windows build only: the native program carries neither.
#include "Platform/Win32.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The program beside the test, in the build folder that is the working directory.
constexpr char GamePath[] = "Game.exe";

std::vector<unsigned char> ReadVersionInfo() {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(GamePath, &ignored);
    std::vector<unsigned char> info(size);
    if (size == 0 || !GetFileVersionInfoA(GamePath, 0, size, info.data())) {
        info.clear();
    }
    return info;
}

// A string of the table that the resource's first translation names.
std::string VersionString(std::vector<unsigned char>& info, const char* name) {
    struct Translation {
        WORD language;
        WORD codePage;
    };
    Translation* translation = nullptr;
    UINT length = 0;
    if (!VerQueryValueA(info.data(), "\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &length) ||
        length < sizeof(Translation)) {
        return "(no translation)";
    }
    char path[64];
    snprintf(path, sizeof path, "\\StringFileInfo\\%04x%04x\\%s", translation->language, translation->codePage, name);
    char* value = nullptr;
    if (!VerQueryValueA(info.data(), path, reinterpret_cast<void**>(&value), &length) || value == nullptr) {
        return "(missing)";
    }
    return std::string(value, strnlen(value, length));
}

TEST(GameExe, VersionResourceNamesTheGameAndItsVersion) {
    std::vector<unsigned char> info = ReadVersionInfo();
    ASSERT_FALSE(info.empty()) << "no version resource, error " << GetLastError();
    const struct {
        const char* name;
        const char* expected;
    } strings[] = {
        {"FileVersion", GAME_VERSION},   {"ProductVersion", GAME_VERSION}, {"ProductName", GAME_TITLE},
        {"FileDescription", GAME_TITLE}, {"OriginalFilename", "Game.exe"},
    };
    for (const auto& string : strings) {
        EXPECT_EQ(VersionString(info, string.name), string.expected) << string.name;
    }

    // The numbers that Windows compares versions by, major.minor in the high word.
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    ASSERT_GE(length, sizeof(VS_FIXEDFILEINFO));
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    char numbers[64];
    snprintf(numbers, sizeof numbers, "%lu.%lu.%lu", static_cast<unsigned long>(HIWORD(fixed->dwFileVersionMS)),
             static_cast<unsigned long>(LOWORD(fixed->dwFileVersionMS)),
             static_cast<unsigned long>(HIWORD(fixed->dwFileVersionLS)));
    EXPECT_EQ(std::string(numbers), GAME_VERSION);
    EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
    EXPECT_EQ(fixed->dwProductVersionLS, fixed->dwFileVersionLS);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
}

// The bytes of a resource, and their count; none when the module lacks it.
const unsigned char* ResourceBytes(HMODULE module, int id, int type, DWORD* size) {
    HRSRC resource = FindResourceA(module, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(type));
    HGLOBAL loaded = resource != nullptr ? LoadResource(module, resource) : nullptr;
    *size = loaded != nullptr ? SizeofResource(module, resource) : 0;
    return loaded != nullptr ? static_cast<const unsigned char*>(LockResource(loaded)) : nullptr;
}

struct IconImage {
    int size;
    bool png;
};

// An icon group's directory (RT_GROUP_ICON, 14) is a 6-byte header with the count, then 14
// bytes an image, whose first byte is its width (0 for 256) and whose last two are the
// number of the RT_ICON (3) resource that holds it.
std::vector<IconImage> IconGroup(HMODULE module, int groupId) {
    std::vector<IconImage> images;
    DWORD size = 0;
    const unsigned char* directory = ResourceBytes(module, groupId, 14, &size);
    const int count = directory != nullptr && size >= 6 ? directory[4] | (directory[5] << 8) : 0;
    for (int i = 0; i < count && 6u + 14u * (i + 1) <= size; ++i) {
        const unsigned char* entry = directory + 6 + 14 * i;
        DWORD imageSize = 0;
        const unsigned char* image = ResourceBytes(module, entry[12] | (entry[13] << 8), 3, &imageSize);
        const bool png = image != nullptr && imageSize >= 4 && std::memcmp(image, "\x89PNG", 4) == 0;
        images.push_back({entry[0] == 0 ? 256 : entry[0], png});
    }
    return images;
}

// Explorer draws the file with its first icon group, 107, at every size of its views: from 16
// pixels for the details to 256 for the largest, which Windows takes PNG-compressed. The
// window's small icon, 108, is drawn at 16 pixels, or 24 at 150% scaling.
TEST(GameExe, IconsComeAtEverySizeExplorerDraws) {
    HMODULE module = LoadLibraryExA(GamePath, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr) << "error " << GetLastError();
    const struct {
        int groupId;
        std::vector<int> sizes;
    } groups[] = {{107, {16, 24, 32, 48, 256}}, {108, {16, 24}}};
    for (const auto& group : groups) {
        std::vector<int> sizes;
        for (const IconImage& image : IconGroup(module, group.groupId)) {
            sizes.push_back(image.size);
            EXPECT_EQ(image.png, image.size == 256) << group.groupId << " at " << image.size;
        }
        EXPECT_EQ(sizes, group.sizes) << group.groupId;
    }
    FreeLibrary(module);
}

}  // namespace
