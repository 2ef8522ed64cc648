// Every failure of the application shell, driven through RunApplication: the box the user
// sees, the clean-up that still runs, and the exit code.
#include "Application/MainWindow.h"
#include "Platform/Testing.h"
#include "ShellTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct InjectedFailure {
    const char* function;
    DWORD errorCode;
};

struct ExpectedBox {
    const char* prefix;
    DWORD errorCode;     // whose text follows the prefix
    const char* caption;  // null: no caption given
};

struct ShellFailureRow {
    const char* name;
    std::vector<InjectedFailure> failures;
    bool gameRuns;  // the run is then ended by a quit message with code 1 posted beforehand
    std::vector<ExpectedBox> boxes;
    std::vector<std::string> shellCalls;
    int exitCode;
};

const char* const RegisterPrefix = "Windows failed to register the main window's class: ";
const char* const CreatePrefix = "Windows failed to create the main window: ";
const char* const WindowRectPrefix = "Windows failed to get the coordinates of the main window: ";
const char* const ClientRectPrefix = "Windows failed to get the dimensions of the main window's client area: ";
const char* const MovePrefix = "Windows failed to resize the main window: ";
const char* const DestroyAfterErrorPrefix = "Windows failed to destroy the main window after an error in creation: ";
const char* const DestroyPrefix = "Windows failed to destroy the main window: ";
const char* const UnregisterPrefix = "Windows failed to unregister the main window's class: ";
const char* const UnregisterCaption = "Couldn't Unregister Main Window Class";

const std::vector<std::string> ShellFunctions = {"RegisterClassExA", "CreateWindowExA", "GetWindowRect",
                                                 "GetClientRect",    "MoveWindow",      "DestroyWindow",
                                                 "UnregisterClassA"};

// A window that cannot be destroyed after a creation error is never handed back and keeps
// the class registered; the fixture finds it among the windows created and removes it.
const ShellFailureRow ShellFailureRows[] = {
    {"NoFailure", {}, true, {}, ShellFunctions, 1},
    {"RegisterClassExA",
     {{"RegisterClassExA", ERROR_CLASS_ALREADY_EXISTS}},
     false,
     {{RegisterPrefix, ERROR_CLASS_ALREADY_EXISTS, "No Main Window Class"}},
     {"RegisterClassExA"},
     -1},
    {"CreateWindowExA",
     {{"CreateWindowExA", ERROR_NOT_ENOUGH_MEMORY}},
     false,
     {{CreatePrefix, ERROR_NOT_ENOUGH_MEMORY, "No Main Window"}},
     {"RegisterClassExA", "CreateWindowExA", "UnregisterClassA"},
     -1},
    {"GetWindowRect",
     {{"GetWindowRect", ERROR_INVALID_WINDOW_HANDLE}},
     false,
     {{WindowRectPrefix, ERROR_INVALID_WINDOW_HANDLE, nullptr}},
     {"RegisterClassExA", "CreateWindowExA", "GetWindowRect", "DestroyWindow", "UnregisterClassA"},
     -1},
    {"GetClientRect",
     {{"GetClientRect", ERROR_INVALID_WINDOW_HANDLE}},
     false,
     {{ClientRectPrefix, ERROR_INVALID_WINDOW_HANDLE, nullptr}},
     {"RegisterClassExA", "CreateWindowExA", "GetWindowRect", "GetClientRect", "DestroyWindow", "UnregisterClassA"},
     -1},
    {"MoveWindow",
     {{"MoveWindow", ERROR_ACCESS_DENIED}},
     false,
     {{MovePrefix, ERROR_ACCESS_DENIED, nullptr}},
     {"RegisterClassExA", "CreateWindowExA", "GetWindowRect", "GetClientRect", "MoveWindow", "DestroyWindow",
      "UnregisterClassA"},
     -1},
    {"DestroyWindowAtTheEnd",
     {{"DestroyWindow", ERROR_ACCESS_DENIED}},
     true,
     // The window is still there, so the class cannot go either: both steps are attempted.
     {{DestroyPrefix, ERROR_ACCESS_DENIED, "Couldn't Destroy Main Window"},
      {UnregisterPrefix, ERROR_CLASS_HAS_WINDOWS, UnregisterCaption}},
     ShellFunctions,
     1},
    {"UnregisterClassA",
     {{"UnregisterClassA", ERROR_INVALID_HANDLE}},
     true,
     {{UnregisterPrefix, ERROR_INVALID_HANDLE, UnregisterCaption}},
     ShellFunctions,
     1},
    // Destroying the half-made window posts a quit message, which must not close the
    // unregistration's report before the user has seen it.
    {"UnregisterClassAAfterCreationError",
     {{"MoveWindow", ERROR_ACCESS_DENIED}, {"UnregisterClassA", ERROR_INVALID_HANDLE}},
     false,
     {{MovePrefix, ERROR_ACCESS_DENIED, nullptr}, {UnregisterPrefix, ERROR_INVALID_HANDLE, UnregisterCaption}},
     {"RegisterClassExA", "CreateWindowExA", "GetWindowRect", "GetClientRect", "MoveWindow", "DestroyWindow",
      "UnregisterClassA"},
     -1},
    {"DestroyWindowAfterCreationError",
     {{"GetWindowRect", ERROR_INVALID_WINDOW_HANDLE}, {"DestroyWindow", ERROR_ACCESS_DENIED}},
     false,
     {{WindowRectPrefix, ERROR_INVALID_WINDOW_HANDLE, nullptr},
      {DestroyAfterErrorPrefix, ERROR_ACCESS_DENIED, nullptr},
      {UnregisterPrefix, ERROR_CLASS_HAS_WINDOWS, UnregisterCaption}},
     {"RegisterClassExA", "CreateWindowExA", "GetWindowRect", "DestroyWindow", "UnregisterClassA"},
     -1},
};

class ShellFailureTest : public testing::TestWithParam<ShellFailureRow> {
protected:
    void SetUp() override { TakePendingQuitCodes(); }
    void TearDown() override {
        // What a failed clean-up left behind, so that every row starts afresh, in any order.
        // A failure still injected must not fail this clean-up too.
        const std::vector<HWND> created = Testing::WindowsCreated();
        Testing::Reset();
        for (HWND window : created) {
            if (IsWindow(window)) {
                EXPECT_TRUE(DestroyWindow(window));
            }
        }
        g_mainWindow = nullptr;
        if (!UnregisterClassA("Morvane's Main Window Class", TestInstance())) {
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_DOES_NOT_EXIST)) << "the class stays registered";
        }
        TakePendingQuitCodes();
    }
};

// A call that may change the last error, between a failure and its report, would put
// another error's text in the box: the clean-up takes a stale quit message with PeekMessageA
// after a DestroyWindow, and the main loop peeks all the time.
constexpr DWORD ErrorLeftByPeekMessage = ERROR_INVALID_PARAMETER;

TEST_P(ShellFailureTest, ShowsTheFailureCleansUpAndGivesTheExitCode) {
    const ShellFailureRow& row = GetParam();
    Testing::ChangeLastErrorInEveryCall("PeekMessageA", ErrorLeftByPeekMessage);
    for (const InjectedFailure& failure : row.failures) {
        Testing::FailNextCall(failure.function, failure.errorCode);
    }
    for (size_t box = 0; box < row.boxes.size(); ++box) {
        Testing::ScriptMessageBoxAnswer(IDOK);
    }
    if (row.gameRuns) {
        PostQuitMessage(1);
    }

    const int exitCode = RunApplication(TestInstance(), SW_SHOW);

    EXPECT_EQ(exitCode, row.exitCode);
    EXPECT_EQ(CallsMadeOf(ShellFunctions), row.shellCalls);
    const std::vector<Testing::MessageBoxRecord>& shown = Testing::MessageBoxesShown();
    ASSERT_EQ(shown.size(), row.boxes.size());
    for (size_t i = 0; i < shown.size(); ++i) {
        const ExpectedBox& expected = row.boxes[i];
        const std::string errorText = SystemErrorText(expected.errorCode);
        ASSERT_GE(errorText.size(), 2u);
        EXPECT_EQ(errorText.substr(errorText.size() - 2), "\r\n");
        EXPECT_EQ(shown[i].text, expected.prefix + errorText);
        EXPECT_EQ(shown[i].owner, nullptr);
        EXPECT_EQ(shown[i].hasCaption, expected.caption != nullptr);
        EXPECT_EQ(shown[i].caption, expected.caption != nullptr ? expected.caption : "");
        EXPECT_EQ(shown[i].flags, static_cast<UINT>(MB_OK | MB_ICONERROR));
        // A box opened with a quit message pending ends at once, unseen, as on Windows.
        EXPECT_FALSE(shown[i].endedByPendingQuit) << "never seen: " << shown[i].text;
    }
    // The shell's reports go to the user only.
    EXPECT_TRUE(Testing::DebugOutput().empty());
}

INSTANTIATE_TEST_SUITE_P(Shell, ShellFailureTest, testing::ValuesIn(ShellFailureRows),
                         NamedAfterRow());

}  // namespace
