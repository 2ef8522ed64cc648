// The main window's procedure: what Esc asks, which quit code each way out posts, and
// what it leaves to the default procedure.
#include "Application/MainWindow.h"
#include "Platform/Testing.h"
#include "ShellTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int NoBox = 0;

struct ProcedureRow {
    const char* name;
    UINT message;
    WPARAM wParam;
    int answer;  // the answer to the quit confirmation, or NoBox when none may appear
    std::vector<WPARAM> quitCodes;
    bool windowDestroyed;
    LRESULT result;  // what the procedure returns: its own answer, or the default procedure's
};

// The default procedure answers each of these messages with 0, on Windows as in our layer.
const ProcedureRow ProcedureRows[] = {
    {"EscCharacterConfirmed", WM_CHAR, 27, IDYES, {1}, false, 0},
    {"EscCharacterDeclined", WM_CHAR, 27, IDNO, {}, false, 0},
    {"OtherCharacter", WM_CHAR, 'q', NoBox, {}, false, 0},
    {"EscKeyDown", WM_KEYDOWN, VK_ESCAPE, NoBox, {}, false, 0},
    {"EscKeyUp", WM_KEYUP, VK_ESCAPE, NoBox, {}, false, 0},
    // The default procedure destroys the window; its WM_NCDESTROY posts 0.
    {"Close", WM_CLOSE, 0, NoBox, {0}, true, 0},
};

class WindowProcedureTest : public MainWindowTest, public testing::WithParamInterface<ProcedureRow> {};

TEST_P(WindowProcedureTest, HandlesTheMessage) {
    const ProcedureRow& row = GetParam();
    const HWND window = g_mainWindow;
    if (row.answer != NoBox) {
        Testing::ScriptMessageBoxAnswer(row.answer);
    }

    const LRESULT result = MainWindowProcedure(window, row.message, row.wParam, 0);

    EXPECT_EQ(result, row.result);
    const std::vector<Testing::MessageBoxRecord>& shown = Testing::MessageBoxesShown();
    if (row.answer == NoBox) {
        EXPECT_TRUE(shown.empty());
    } else {
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].owner, window);
        EXPECT_EQ(shown[0].text, "Are you sure you want to quit?");
        EXPECT_TRUE(shown[0].hasCaption);
        EXPECT_EQ(shown[0].caption, "Exit Program?");
        EXPECT_EQ(shown[0].flags, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
    }
    EXPECT_TRUE(Testing::DebugOutput().empty());
    EXPECT_EQ(TakePendingQuitCodes(), row.quitCodes);
    EXPECT_EQ(IsWindow(window) == FALSE, row.windowDestroyed);
    EXPECT_EQ(g_mainWindow == nullptr, row.windowDestroyed);
}

INSTANTIATE_TEST_SUITE_P(MainWindow, WindowProcedureTest, testing::ValuesIn(ProcedureRows),
                         NamedAfterRow());

using MainWindowLifeTest = MainWindowTest;

TEST_F(MainWindowLifeTest, DestructionForgetsTheWindowAndPostsZero) {
    ASSERT_TRUE(DestroyWindow(g_mainWindow));

    EXPECT_EQ(g_mainWindow, nullptr);
    EXPECT_EQ(TakePendingQuitCodes(), std::vector<WPARAM>{0});
    // Nothing is left for the shell to destroy.
    EXPECT_TRUE(DestroyMainWindow());
    EXPECT_TRUE(Testing::MessageBoxesShown().empty());
}

TEST_F(MainWindowLifeTest, ClientAreaIsExactly800By600) {
    RECT clientRect;
    ASSERT_TRUE(GetClientRect(g_mainWindow, &clientRect));
    EXPECT_EQ(clientRect.right - clientRect.left, 800);
    EXPECT_EQ(clientRect.bottom - clientRect.top, 600);
}

}  // namespace
