// The OpenGL library by name, as the OpenGL loader falls back on it.
#include "Platform/Win32.h"

#include <gtest/gtest.h>

namespace {

TEST(Modules, OpenGlLibraryGivesItsOwnFunctions) {
    const HMODULE library = LoadLibraryA("Opengl32.dll");
    // The case stops here on failure, since the lookups below need a loaded module.
    ASSERT_NE(library, nullptr);
    EXPECT_NE(GetProcAddress(library, "glClear"), nullptr);
    EXPECT_NE(GetProcAddress(library, "glGetError"), nullptr);
    // Gives back the reference taken above, so this case leaves the module's count as it found it.
    EXPECT_TRUE(FreeLibrary(library));
}

TEST(Modules, NameIsTakenWithoutRegardToCaseOrExtension) {
    // LoadLibraryA adds .dll to a name without an extension, so the last entry asks for the same
    // library as the first.
    const char* const names[] = {"opengl32.dll", "OPENGL32.DLL", "opengl32"};
    for (const char* name : names) {
        const HMODULE library = LoadLibraryA(name);
        EXPECT_NE(library, nullptr) << name;
        EXPECT_TRUE(FreeLibrary(library)) << name;
    }
}

TEST(Modules, UnknownFunctionIsNotFound) {
    const HMODULE library = LoadLibraryA("Opengl32.dll");
    ASSERT_NE(library, nullptr);
    // Cleared after the load, so that the code checked below must have been set by the failed
    // lookup.
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(GetProcAddress(library, "glNoSuchFunction"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
    EXPECT_TRUE(FreeLibrary(library));
}

TEST(Modules, MissingLibraryIsNotFound) {
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(LoadLibraryA("NoSuchLibrary.dll"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

// Each LoadLibraryA counts; the module stays loaded until the last FreeLibrary.
TEST(Modules, StaysLoadedUntilEveryReferenceIsFreed) {
    const HMODULE first = LoadLibraryA("Opengl32.dll");
    const HMODULE second = LoadLibraryA("Opengl32.dll");
    ASSERT_NE(first, nullptr);
    // A second load gives the same handle and adds a reference.
    EXPECT_EQ(second, first);
    EXPECT_TRUE(FreeLibrary(first));
    // One of the two references taken here is still held, so the lookup must still work.
    EXPECT_NE(GetProcAddress(second, "glClear"), nullptr);
    EXPECT_TRUE(FreeLibrary(second));
}

}  // namespace
