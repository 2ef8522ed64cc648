// The report forms: what goes to the debugger output, in what order, and what box shows.
#include "Diagnostics/ErrorReporting.h"
#include "Platform/Testing.h"
#include "ShellTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks the two ways of reporting a failure through a scripted message box and a recorded
// debugger output. ReportError and ReportWindowsError must write their text to the debugger and
// show the same text in a box without owner or caption, while ShowShellReport shows a box with its
// caption and an error icon and writes nothing. The Windows error tests set the last error, make
// the report, and then compare it with text fetched from the system, so no wording is fixed here
// except the fallback.
constexpr DWORD CodeWithoutText = 0x2000BEEF;  // an application's own code: the system has no text

// What the debugger output held at the moment each box appeared.
std::vector<std::vector<std::string>> g_debugOutputAtEachBox;

// The copy taken here proves the order: text written only after the box appeared would be missing
// from it.
void RecordDebugOutputAtBox(const Testing::MessageBoxRecord&) {
    g_debugOutputAtEachBox.push_back(Testing::DebugOutput());
}

TEST(ReportError, WritesTheDebuggerOutputOnceBeforeAnOwnerlessUncaptionedOkBox) {
    // The list is global and would otherwise carry over boxes from an earlier run of the test.
    g_debugOutputAtEachBox.clear();
    // Unscripted on purpose: the handler runs while the box is up.
    Testing::SetUnscriptedMessageBoxHandler(RecordDebugOutputAtBox);
    // The message ends in its own line break, so a report that trimmed it or added another would
    // fail the comparisons.
    const std::string message = "Something failed: with its own line break\r\n";

    ReportError(message);

    // One box, at which the output held one string; a second box or a second write would change
    // the shape.
    const std::vector<std::vector<std::string>> expectedAtBox = {{message}};
    EXPECT_EQ(g_debugOutputAtEachBox, expectedAtBox);
    EXPECT_EQ(Testing::DebugOutput(), std::vector<std::string>{message});
    const std::vector<Testing::MessageBoxRecord>& shown = Testing::MessageBoxesShown();
    // Stops the test here if no box was shown, since shown[0] below would then be out of range.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].owner, nullptr);
    EXPECT_EQ(shown[0].text, message);
    EXPECT_FALSE(shown[0].hasCaption);
    EXPECT_EQ(shown[0].flags, static_cast<UINT>(MB_OK));
}

struct WindowsErrorRow {
    const char* name;
    DWORD errorCode;
    bool systemHasText;
};

const WindowsErrorRow WindowsErrorRows[] = {
    {"FileNotFound", ERROR_FILE_NOT_FOUND, true},
    {"InvalidPixelFormat", ERROR_INVALID_PIXEL_FORMAT, true},
    {"WithoutText", CodeWithoutText, false},
};

// The system's text with its closing line break, or the fixed text when it has none.
std::string ExpectedErrorText(const WindowsErrorRow& row) {
    // EXPECT is used throughout because gtest's ASSERT macros cannot be used in a function that
    // returns a value.
    const std::string systemText = SystemErrorText(row.errorCode);
    if (!row.systemHasText) {
        EXPECT_EQ(systemText, "");
        return "Unknown Windows Error";
    }
    EXPECT_GE(systemText.size(), 2u);
    EXPECT_EQ(systemText.substr(systemText.size() - 2), "\r\n");
    return systemText;
}

class WindowsErrorTest : public testing::TestWithParam<WindowsErrorRow> {};

TEST_P(WindowsErrorTest, WindowsFailureReportCarriesTheLastErrorsText) {
    Testing::ScriptMessageBoxAnswer(IDOK);
    // Set after the box is scripted, directly before the report, so that no call in between can
    // replace the last error.
    SetLastError(GetParam().errorCode);

    ReportWindowsError("Windows failed to do the step: ");

    // The expected text is built only after the report, so fetching it cannot disturb the last
    // error being reported.
    const std::string expected = "Windows failed to do the step: " + ExpectedErrorText(GetParam());
    EXPECT_EQ(Testing::DebugOutput(), std::vector<std::string>{expected});
    ASSERT_EQ(Testing::MessageBoxesShown().size(), 1u);
    EXPECT_EQ(Testing::MessageBoxesShown()[0].text, expected);
    EXPECT_EQ(Testing::MessageBoxesShown()[0].owner, nullptr);
    EXPECT_FALSE(Testing::MessageBoxesShown()[0].hasCaption);
}

TEST_P(WindowsErrorTest, ShellReportShowsTheTextWithTheErrorIconAndWritesNoDebuggerOutput) {
    Testing::ScriptMessageBoxAnswer(IDOK);
    SetLastError(GetParam().errorCode);

    ShowShellReport("Windows failed to do the step: ", "Step Failed");

    ASSERT_EQ(Testing::MessageBoxesShown().size(), 1u);
    const Testing::MessageBoxRecord& box = Testing::MessageBoxesShown()[0];
    EXPECT_EQ(box.text, "Windows failed to do the step: " + ExpectedErrorText(GetParam()));
    EXPECT_EQ(box.owner, nullptr);
    EXPECT_TRUE(box.hasCaption);
    EXPECT_EQ(box.caption, "Step Failed");
    EXPECT_EQ(box.flags, static_cast<UINT>(MB_OK | MB_ICONERROR));
    EXPECT_TRUE(Testing::DebugOutput().empty());
}

// Three rows through two test bodies give six tests.
INSTANTIATE_TEST_SUITE_P(ErrorReporting, WindowsErrorTest, testing::ValuesIn(WindowsErrorRows),
                         NamedAfterRow());

TEST(ShellReport, WithoutCaptionPassesNone) {
    Testing::ScriptMessageBoxAnswer(IDOK);
    SetLastError(ERROR_ACCESS_DENIED);

    ShowShellReport("Windows failed to resize the main window: ", nullptr);

    ASSERT_EQ(Testing::MessageBoxesShown().size(), 1u);
    EXPECT_FALSE(Testing::MessageBoxesShown()[0].hasCaption);
}

TEST(GetWindowsErrorMessage, KeepsTheSystemsTextWithItsClosingLineBreak) {
    const std::string systemText = SystemErrorText(ERROR_FILE_NOT_FOUND);
    // Must hold before the next line: for a shorter text, size() - 2 would wrap around and substr
    // would throw.
    ASSERT_GE(systemText.size(), 2u);
    ASSERT_EQ(systemText.substr(systemText.size() - 2), "\r\n");

    EXPECT_EQ(GetWindowsErrorMessage(ERROR_FILE_NOT_FOUND), systemText);
    EXPECT_EQ(GetWindowsErrorMessage(CodeWithoutText), "Unknown Windows Error");
}

}  // namespace
