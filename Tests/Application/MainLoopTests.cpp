// Game::Run over the real scene on the real main window: messages before frames, the
// ways out with their exit codes, and a full release at the end.
#include "Game/Game.h"
#include "Graphics/GraphicsDevice.h"
#include "Platform/Testing.h"
#include "ShellTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const char* const QuitQuestion = "Are you sure you want to quit?";

void PostEscapeCharacter() {
    ASSERT_TRUE(PostMessageA(g_mainWindow, WM_CHAR, 27, 0));
}

void PostPendingMessages(int count) {
    for (int i = 0; i < count; ++i) {
        ASSERT_TRUE(PostMessageA(g_mainWindow, WM_NULL, 0, 0));
    }
}

void ExpectEverythingReleased() {
    EXPECT_EQ(Testing::LiveGlObjects(), 0);
    EXPECT_EQ(Testing::BadGlDeletions(), 0);
    const GraphicsDeviceHandles handles = GetGraphicsDeviceHandles();
    EXPECT_EQ(handles.window, nullptr);
    EXPECT_EQ(handles.deviceContext, nullptr);
    EXPECT_EQ(handles.renderingContext, nullptr);
    EXPECT_EQ(wglGetCurrentContext(), nullptr);
}

using MainLoopTest = MainWindowTest;

TEST_F(MainLoopTest, PendingMessagesAreAllHandledBeforeTheFirstFrame) {
    PostPendingMessages(5);
    PostEscapeCharacter();
    Testing::ScriptMessageBoxAnswer(IDYES);

    Game game;
    EXPECT_TRUE(game.Run());

    // The confirmed Esc ended the loop before the queue ever ran empty.
    EXPECT_EQ(game.GetExitCode(), 1);
    EXPECT_EQ(CountGlCalls("glClear"), 0);
    ASSERT_EQ(Testing::MessageBoxesShown().size(), 1u);
    EXPECT_EQ(Testing::MessageBoxesShown()[0].text, QuitQuestion);
    EXPECT_GT(Testing::GlObjectsCreated(Testing::GlObjectKind::Program), 0);
    ExpectEverythingReleased();
}

// The clear of the second frame reports an injected error; while that box is up, messages
// arrive. The loop must handle them all, the confirmed Esc among them, before a third frame.
void PostMessagesWhileTheClearErrorIsShown(const Testing::MessageBoxRecord& box) {
    if (box.text.rfind("OpenGL failed to clear the frame: ", 0) != 0) {
        ADD_FAILURE() << "unexpected message box: " << box.text;
        return;
    }
    PostPendingMessages(3);
    PostEscapeCharacter();
    Testing::ScriptMessageBoxAnswer(IDYES);
}

TEST_F(MainLoopTest, FramesRunWhileTheQueueIsEmptyAndStopUntilItIsDrained) {
    Testing::InjectGlErrorAfterCall("glClear", 2, GL_INVALID_VALUE);
    Testing::SetUnscriptedMessageBoxHandler(PostMessagesWhileTheClearErrorIsShown);

    Game game;
    EXPECT_TRUE(game.Run());

    EXPECT_EQ(game.GetExitCode(), 1);
    EXPECT_EQ(CountGlCalls("glClear"), 2);
    const std::vector<Testing::MessageBoxRecord>& shown = Testing::MessageBoxesShown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, "OpenGL failed to clear the frame: invalid value");
    EXPECT_EQ(shown[1].text, QuitQuestion);
    ExpectEverythingReleased();
}

// A draw that fails the same way every frame (a uniform sent with the wrong size, say) is
// reported by every clear; the user sees one box, and the game goes on drawing.
TEST_F(MainLoopTest, AnErrorThatRecursEveryFrameIsReportedOnceAndFramesGoOn) {
    constexpr int FramesWithTheError = 6;
    for (int frame = 1; frame <= FramesWithTheError; ++frame) {
        Testing::InjectGlErrorAfterCall("glClear", frame, GL_INVALID_OPERATION);
    }
    Testing::PostMessageAtSwapBuffers(FramesWithTheError + 2, WM_CHAR, 27, 0);
    Testing::ScriptMessageBoxAnswer(IDOK);
    Testing::ScriptMessageBoxAnswer(IDYES);

    Game game;
    EXPECT_TRUE(game.Run());

    EXPECT_EQ(game.GetExitCode(), 1);
    EXPECT_EQ(CountGlCalls("glClear"), FramesWithTheError + 2);
    const std::vector<Testing::MessageBoxRecord>& shown = Testing::MessageBoxesShown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, "OpenGL failed to clear the frame: invalid operation");
    EXPECT_EQ(shown[1].text, QuitQuestion);
    ExpectEverythingReleased();
}

// The user closes the window while the clear's report is open: the rest of that frame has
// nothing to draw on, and the tear-down has nothing left over to blame on its deletions.
void CloseTheWindowUnderTheReport(const Testing::MessageBoxRecord& box) {
    EXPECT_EQ(box.text, "OpenGL failed to clear the frame: invalid value");
    EXPECT_TRUE(DestroyWindow(g_mainWindow));
}

TEST_F(MainLoopTest, AFrameStopsDrawingOnceTheWindowIsGone) {
    Testing::InjectGlErrorAfterCall("glClear", 2, GL_INVALID_VALUE);
    Testing::SetUnscriptedMessageBoxHandler(CloseTheWindowUnderTheReport);

    Game game;
    EXPECT_TRUE(game.Run());

    EXPECT_EQ(game.GetExitCode(), 0);
    EXPECT_EQ(CountGlCalls("glClear"), 2);
    // Six objects are drawn in the first frame, none after the window went in the second.
    EXPECT_EQ(CountGlCalls("glUseProgram"), 6);
    EXPECT_EQ(Testing::MessageBoxesShown().size(), 1u);
    ExpectEverythingReleased();
}

// Minimised, nothing can be seen: the loop sleeps until a message comes instead of drawing.
// (Should it draw, it would be closed after a few frames instead.)
TEST_F(MainLoopTest, AMinimisedWindowWaitsForMessagesInsteadOfDrawing) {
    ShowWindow(g_mainWindow, SW_MINIMIZE);
    ASSERT_TRUE(IsIconic(g_mainWindow)) << "the window manager did not minimise the window";
    Testing::PostMessageAtWaitMessage(1, g_mainWindow, WM_CLOSE, 0, 0);
    Testing::PostMessageAtSwapBuffers(3, WM_CLOSE, 0, 0);

    Game game;
    EXPECT_TRUE(game.Run());

    EXPECT_EQ(game.GetExitCode(), 0);
    EXPECT_EQ(CountGlCalls("glClear"), 0) << "frames were drawn while minimised";
    ExpectEverythingReleased();
}

TEST_F(MainLoopTest, ClosingTheWindowEndsWithZeroAndReleasesEverything) {
    Testing::RequestCloseFromWindowManager(g_mainWindow);

    Game game;
    EXPECT_TRUE(game.Run());

    EXPECT_EQ(game.GetExitCode(), 0);
    EXPECT_EQ(g_mainWindow, nullptr);
    EXPECT_TRUE(Testing::MessageBoxesShown().empty());
    EXPECT_GT(Testing::GlObjectsCreated(Testing::GlObjectKind::VertexArray), 0);
    ExpectEverythingReleased();
}

TEST_F(MainLoopTest, WithoutAGraphicsDeviceNothingIsBuiltOrDrawn) {
    Testing::FailNextCall("GetDC", ERROR_INVALID_WINDOW_HANDLE);
    Testing::ScriptMessageBoxAnswer(IDOK);

    Game game;
    EXPECT_FALSE(game.Run());

    EXPECT_EQ(game.GetExitCode(), -1);
    ASSERT_EQ(Testing::MessageBoxesShown().size(), 1u);
    EXPECT_EQ(Testing::MessageBoxesShown()[0].text, "Windows failed to get the device context");
    EXPECT_EQ(Testing::GlObjectsCreated(Testing::GlObjectKind::VertexArray), 0);
    EXPECT_EQ(Testing::GlObjectsCreated(Testing::GlObjectKind::Buffer), 0);
    EXPECT_EQ(Testing::GlObjectsCreated(Testing::GlObjectKind::Shader), 0);
    EXPECT_EQ(Testing::GlObjectsCreated(Testing::GlObjectKind::Program), 0);
    EXPECT_EQ(CountGlCalls("glClear"), 0);
    ExpectEverythingReleased();
}

}  // namespace
