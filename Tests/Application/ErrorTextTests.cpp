// The texts that reports are built from, as the system and GLU give them. These need no
// test controls and run under Windows as well.
#include "Diagnostics/ErrorReporting.h"
#include "ShellTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Compares the error texts themselves, without showing a report. Windows codes must give the
// system's text with its line break, or a fixed text when there is none; OpenGL codes must give
// GLU's wording, or a text that names the code in hexadecimal.
constexpr DWORD CodeWithoutText = 0x2000BEEF;  // an application's own code: the system has no text

bool EndsWithLineBreak(const std::string& text) {
    // A bare line break does not count: "\r\n" has size 2 and fails, while "x\r\n" passes,
    // compared from index 1.
    return text.size() > 2 && text.compare(text.size() - 2, 2, "\r\n") == 0;
}

TEST(WindowsErrorText, CodeWithoutSystemTextGivesTheFixedText) {
    EXPECT_EQ(GetWindowsErrorMessage(CodeWithoutText), "Unknown Windows Error");
}

TEST(WindowsErrorText, SystemTextKeepsItsClosingLineBreak) {
    EXPECT_TRUE(EndsWithLineBreak(GetWindowsErrorMessage(ERROR_FILE_NOT_FOUND)));
}

TEST(WindowsErrorText, LastErrorIsReadAtTheCall) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    // Taken before the last error changes; a text cached from this call would make the second one
    // wrong.
    const std::string fileNotFound = GetLastWindowsErrorMessage();
    SetLastError(CodeWithoutText);
    const std::string withoutText = GetLastWindowsErrorMessage();

    EXPECT_EQ(fileNotFound, GetWindowsErrorMessage(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(withoutText, "Unknown Windows Error");
}

struct OpenGlErrorRow {
    const char* name;
    GLenum code;
    const char* text;
};

class OpenGlErrorTextTest : public testing::TestWithParam<OpenGlErrorRow> {};

TEST_P(OpenGlErrorTextTest, IsGlusTextOrNamesTheCode) {
    EXPECT_EQ(GetOpenGlErrorText(GetParam().code), GetParam().text);
}

// The last two rows fix the fallback's format: upper-case digits, padded to four, so 1 reads
// 0x0001.
INSTANTIATE_TEST_SUITE_P(ErrorReporting, OpenGlErrorTextTest,
                         testing::Values(OpenGlErrorRow{"InvalidEnum", GL_INVALID_ENUM, "invalid enumerant"},
                                         OpenGlErrorRow{"InvalidValue", GL_INVALID_VALUE, "invalid value"},
                                         OpenGlErrorRow{"InvalidOperation", GL_INVALID_OPERATION, "invalid operation"},
                                         OpenGlErrorRow{"OutOfMemory", GL_OUT_OF_MEMORY, "out of memory"},
                                         OpenGlErrorRow{"Unknown", 0xBEEF, "Unknown OpenGL Error 0xBEEF"},
                                         OpenGlErrorRow{"UnknownSmall", 0x0001, "Unknown OpenGL Error 0x0001"}),
                         NamedAfterRow());

}  // namespace
