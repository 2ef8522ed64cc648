// What Windows reads from Game.exe without running it: the version resource that Explorer's
// Details tab shows, the icons it draws the file with, and the manifest it starts the program
// by. Read through Windows' own functions, so these run in the Windows build only: the native
// program carries none of them.
#include "Platform/Win32.h"

#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

namespace {

// The program beside the test, in the build folder that is the working directory.
constexpr char GamePath[] = "Game.exe";
constexpr wchar_t WideGamePath[] = L"Game.exe";

// The version resource is read as it is held, in UTF-16, so that the test's own code page
// changes none of its strings.
std::vector<unsigned char> ReadVersionInfo() {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(WideGamePath, &ignored);
    std::vector<unsigned char> info(size);
    if (size == 0 || !GetFileVersionInfoW(WideGamePath, 0, size, info.data())) {
        info.clear();
    }
    return info;
}

// A string of the table that the resource's first translation names, in UTF-8.
std::string VersionString(std::vector<unsigned char>& info, const char* name) {
    struct Translation {
        WORD language;
        WORD codePage;
    };
    Translation* translation = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &length) ||
        length < sizeof(Translation)) {
        return "(no translation)";
    }
    char path[64];
    snprintf(path, sizeof path, "\\StringFileInfo\\%04x%04x\\%s", translation->language, translation->codePage, name);
    const std::wstring widePath(path, path + std::strlen(path));
    wchar_t* value = nullptr;
    if (!VerQueryValueW(info.data(), widePath.c_str(), reinterpret_cast<void**>(&value), &length) || value == nullptr) {
        return "(missing)";
    }
    const int characters = static_cast<int>(wcsnlen(value, length));
    std::string text(characters * 3, '\0');
    text.resize(
        WideCharToMultiByte(CP_UTF8, 0, value, characters, &text[0], static_cast<int>(text.size()), nullptr, nullptr));
    return text;
}

TEST(GameExe, VersionResourceNamesTheGameAndItsVersion) {
    std::vector<unsigned char> info = ReadVersionInfo();
    ASSERT_FALSE(info.empty()) << "no version resource, error " << GetLastError();
    const struct {
        const char* name;
        const char* expected;
    } strings[] = {
        {"FileVersion", GAME_VERSION},    {"ProductVersion", GAME_VERSION},
        {"ProductName", GAME_TITLE},      {"FileDescription", GAME_TITLE},
        {"OriginalFilename", "Game.exe"}, {"LegalCopyright", "Copyright © " GAME_VENDOR},
    };
    for (const auto& string : strings) {
        EXPECT_EQ(VersionString(info, string.name), string.expected) << string.name;
    }

    // The numbers that Windows compares versions by, major.minor in the high word.
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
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

// The activation context that Windows makes from Game.exe's manifest when it starts it.
class GameActivationContext {
public:
    GameActivationContext() {
        char path[MAX_PATH];
        GetFullPathNameA(GamePath, sizeof path, path, nullptr);
        ACTCTXA description = {};
        description.cbSize = sizeof description;
        description.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
        description.lpSource = path;
        description.lpResourceName = MAKEINTRESOURCEA(1);
        m_context = CreateActCtxA(&description);
    }
    ~GameActivationContext() {
        if (m_context != INVALID_HANDLE_VALUE) {
            ReleaseActCtx(m_context);
        }
    }
    GameActivationContext(const GameActivationContext&) = delete;
    GameActivationContext& operator=(const GameActivationContext&) = delete;

    bool Made() const { return m_context != INVALID_HANDLE_VALUE; }
    HANDLE Handle() const { return m_context; }

    // What QueryActCtxW gives of one class of information; empty when it gives nothing.
    std::vector<unsigned char> Query(ULONG infoClass) const {
        SIZE_T needed = 0;
        QueryActCtxW(0, m_context, nullptr, infoClass, nullptr, 0, &needed);
        std::vector<unsigned char> information(needed);
        if (needed == 0 || !QueryActCtxW(0, m_context, nullptr, infoClass, information.data(), needed, &needed)) {
            information.clear();
        }
        return information;
    }

private:
    HANDLE m_context = INVALID_HANDLE_VALUE;
};

std::string GuidText(const GUID& guid) {
    char text[40];
    snprintf(text, sizeof text, "{%08lx-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x}",
             static_cast<unsigned long>(guid.Data1), guid.Data2, guid.Data3, guid.Data4[0], guid.Data4[1],
             guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5], guid.Data4[6], guid.Data4[7]);
    return text;
}

// The supportedOS ids of the manifest's compatibility section, as the activation context holds
// them: a count, then one element per id, each a GUID and a type. Windows 10 and Wine add a
// 64-bit field to the element (the headers here have it without), which moves the elements
// to the next 8 bytes; the layout is the one whose size is the size of the whole.
std::vector<std::string> SupportedSystems(const GameActivationContext& context) {
    const std::vector<unsigned char> information = context.Query(CompatibilityInformationInActivationContext);
    DWORD count = 0;
    if (information.size() < sizeof count) {
        return {};
    }
    std::memcpy(&count, information.data(), sizeof count);
    struct ElementWithVersion {
        COMPATIBILITY_CONTEXT_ELEMENT element;
        ULONGLONG maxVersionTested;
    };
    const struct {
        std::size_t elementsAt;
        std::size_t elementSize;
    } layouts[] = {{sizeof(DWORD), sizeof(COMPATIBILITY_CONTEXT_ELEMENT)},
                   {alignof(ElementWithVersion), sizeof(ElementWithVersion)}};
    std::vector<std::string> systems;
    for (const auto& layout : layouts) {
        if (information.size() != layout.elementsAt + count * layout.elementSize) {
            continue;
        }
        for (DWORD i = 0; i < count; ++i) {
            COMPATIBILITY_CONTEXT_ELEMENT element;
            std::memcpy(&element, information.data() + layout.elementsAt + i * layout.elementSize, sizeof element);
            if (element.Type == ACTCTX_COMPATIBILITY_ELEMENT_TYPE_OS) {
                systems.push_back(GuidText(element.Id));
            }
        }
    }
    return systems;
}

// Windows 7, 8, 8.1, and 10 and 11: without its id a version of Windows takes the program as
// written for an earlier one, and reports that version to it.
TEST(GameExe, ManifestNamesEveryWindowsItRunsOn) {
    GameActivationContext context;
    ASSERT_TRUE(context.Made()) << "no activation context from Game.exe's manifest, error " << GetLastError();
    const std::vector<std::string> expected = {
        "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}", "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",
        "{1f676c76-80e1-4239-95bb-83d0f6d0da78}", "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"};
    EXPECT_EQ(SupportedSystems(context), expected);
}

// The program runs with the rights of whoever starts it, never asking to be an administrator,
// and speaks UTF-8 through the ...A functions.
TEST(GameExe, ManifestAsksForTheInvokersRightsAndUtf8) {
    GameActivationContext context;
    ASSERT_TRUE(context.Made()) << "no activation context from Game.exe's manifest, error " << GetLastError();
    const std::vector<unsigned char> information = context.Query(RunlevelInformationInActivationContext);
    ACTIVATION_CONTEXT_RUN_LEVEL_INFORMATION runLevel = {};
    ASSERT_GE(information.size(), sizeof runLevel) << "no run level, error " << GetLastError();
    std::memcpy(&runLevel, information.data(), sizeof runLevel);
    EXPECT_EQ(runLevel.RunLevel, ACTCTX_RUN_LEVEL_AS_INVOKER);
    EXPECT_EQ(runLevel.UiAccess, 0u);

    wchar_t codePage[16] = {};
    SIZE_T written = 0;
    ASSERT_TRUE(QueryActCtxSettingsW(0, context.Handle(), L"http://schemas.microsoft.com/SMI/2019/WindowsSettings",
                                     L"activeCodePage", codePage, 16, &written))
        << "no activeCodePage, error " << GetLastError();
    EXPECT_EQ(std::wstring(codePage), L"UTF-8");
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
