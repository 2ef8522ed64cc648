// The report of a game started where its data is not, as the player reads it in either build:
// one box, whose text ends with the advice on where to start the game. Natively the test
// controls record the box; in the Windows build the box itself is read, from the dialog that
// MessageBoxA opens, and closed with OK.
#include "Game/DemoScene.h"
#include "Support/ExpectedTexts.h"
#include "Support/GraphicsTestFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#if GAME_HAS_TEST_CONTROLS
#include "Platform/Testing.h"
#else
#include <cstring>
#endif

namespace {

#if GAME_HAS_TEST_CONTROLS

std::vector<std::string> ReportsShownDuring(const std::function<void()>& action) {
    Testing::ScriptMessageBoxAnswer(IDOK);
    action();
    std::vector<std::string> texts;
    for (const Testing::MessageBoxRecord& box : Testing::MessageBoxesShown()) {
        texts.push_back(box.text);
    }
    return texts;
}

#else

std::vector<std::string>* g_reportsShown = nullptr;

// A message box is a dialog whose text is its static control 0xFFFF; as it is activated the
// text is read and the box answered with OK, as the player would.
LRESULT CALLBACK ReadAndAnswerBox(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE) {
        const HWND box = reinterpret_cast<HWND>(wParam);
        char className[16] = {};
        GetClassNameA(box, className, sizeof className);
        if (std::strcmp(className, "#32770") == 0) {
            char text[4096] = {};
            GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
            g_reportsShown->push_back(text);
            PostMessageA(box, WM_COMMAND, IDOK, 0);
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

std::vector<std::string> ReportsShownDuring(const std::function<void()>& action) {
    std::vector<std::string> texts;
    g_reportsShown = &texts;
    const HHOOK hook = SetWindowsHookExA(WH_CBT, ReadAndAnswerBox, nullptr, GetCurrentThreadId());
    EXPECT_NE(hook, nullptr);
    action();
    if (hook != nullptr) {
        UnhookWindowsHookEx(hook);
    }
    g_reportsShown = nullptr;
    return texts;
}

#endif

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

using DataFolderReport = GraphicsTest;

TEST_F(DataFolderReport, EndsWithTheAdviceOnWhereToStartTheGame) {
    const std::filesystem::path original = std::filesystem::current_path();
    const std::filesystem::path elsewhere = std::filesystem::temp_directory_path() / "game-without-its-data";
    std::filesystem::create_directories(elsewhere);
    std::filesystem::current_path(elsewhere);
    DemoScene scene;
    const std::vector<std::string> reports = ReportsShownDuring([&scene] { BuildDemoScene(scene); });
    ReleaseDemoScene(scene);
    std::filesystem::current_path(original);
    std::filesystem::remove_all(elsewhere);

    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].rfind("Some of the game's data files could not be opened", 0), 0u) << reports[0];
    EXPECT_TRUE(EndsWith(reports[0], std::string("\ndata/TransparentYellow.material\n\n") + ExpectedDataFolderAdvice))
        << reports[0];
}

}  // namespace
