// The message queue: the quit request after pending messages, key events through the X server
// into key and character messages, closing by the window manager and by Alt+F4, and the
// global key state.
#include "UserFixture.h"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

constexpr UINT kFirstPosted = 0x0400;  // WM_USER
constexpr UINT kSecondPosted = 0x0401;

bool Received(UINT message) {
    for (const ReceivedMessage& received : g_received) {
        if (received.message == message) {
            return true;
        }
    }
    return false;
}

}  // namespace

TEST_F(UserServicesTest, QuitMessageComesAfterTheMessagesPendingAndReachesNoProcedure) {
    HWND window = CreateTestWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(PostMessageA(window, kFirstPosted, 1, 0));
    PostQuitMessage(3);
    ASSERT_TRUE(PostMessageA(window, kSecondPosted, 2, 0));

    MSG message;
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, kFirstPosted);
    EXPECT_EQ(message.hwnd, window);
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, kSecondPosted);
    // Looking without removing leaves the quit request where it is.
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(message.message, static_cast<UINT>(WM_QUIT));
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(message.wParam, 3u);
    EXPECT_EQ(message.hwnd, nullptr);
    EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));

    g_received.clear();
    MSG quit = {};
    quit.message = WM_QUIT;
    EXPECT_EQ(DispatchMessageA(&quit), 0);
    EXPECT_TRUE(g_received.empty());
}

struct CharacterCase {
    const char* name;
    KeySym key;
    KeySym heldModifier;
    WPARAM virtualKey;
};

// Esc is seen as the character that TranslateMessage makes of the key, so a key that the
// layout turns into the same character (Ctrl+[ on a US layout) must give it too.
TEST_F(UserServicesTest, TranslateMessageMakesCharacter27FromEscAndFromCtrlBracket) {
    const CharacterCase cases[] = {
        {"Esc", XK_Escape, NoSymbol, VK_ESCAPE},
        {"Ctrl+[", XK_bracketleft, XK_Control_L, 0xDB},  // VK_OEM_4
    };
    HWND window = CreateTestWindow();
    ASSERT_NE(window, nullptr);
    ShowAndFocus(window);
    for (const CharacterCase& c : cases) {
        SCOPED_TRACE(c.name);
        PressKey(c.key, c.heldModifier);
        std::vector<WPARAM> characters;
        int keyDowns = 0;
        int keyUps = 0;
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            if (message.message == WM_CHAR) {
                characters.push_back(message.wParam);
            }
            if (message.message == WM_KEYDOWN && message.wParam == c.virtualKey) {
                ++keyDowns;
                EXPECT_EQ(message.hwnd, window);
                EXPECT_EQ(message.lParam & 0xFFFF, 1);           // repeat count
                EXPECT_EQ((message.lParam >> 30) & 3, 0);        // was up, going down
                // The character is the very next message.
                MSG next;
                ASSERT_TRUE(PeekMessageA(&next, nullptr, 0, 0, PM_NOREMOVE));
                EXPECT_EQ(next.message, static_cast<UINT>(WM_CHAR));
            }
            if (message.message == WM_KEYUP && message.wParam == c.virtualKey) {
                ++keyUps;
                EXPECT_EQ((message.lParam >> 30) & 3, 3);        // was down, going up
            }
        }
        EXPECT_EQ(keyDowns, 1);
        EXPECT_EQ(keyUps, 1);
        EXPECT_EQ(characters, (std::vector<WPARAM>{27}));
    }
}

struct CloseCase {
    const char* name;
    void (*close)(UserServicesTest* test, HWND window);
};

TEST_F(UserServicesTest, CloseRequestsArriveAsWmCloseAndTheDefaultProcedureDestroys) {
    const CloseCase cases[] = {
        {"window manager's close", [](UserServicesTest*, HWND window) {
             Testing::RequestCloseFromWindowManager(window);
             Testing::PumpXEvents();
         }},
        // Sent to the window itself, since a window manager would take Alt+F4 for its own.
        {"Alt+F4", [](UserServicesTest* test, HWND window) { test->SendKeyPressForCase(window, XK_F4, Mod1Mask); }},
    };
    for (const CloseCase& c : cases) {
        SCOPED_TRACE(c.name);
        HWND window = CreateTestWindow();
        ASSERT_NE(window, nullptr);
        ShowAndFocus(window);
        g_received.clear();
        c.close(this, window);
        MSG message;
        while (IsWindow(window) && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        EXPECT_TRUE(Received(WM_CLOSE));
        EXPECT_TRUE(Received(WM_NCDESTROY));
        EXPECT_FALSE(IsWindow(window));
    }
}

struct KeyStateCase {
    int virtualKey;
    KeySym keysym;
};

TEST_F(UserServicesTest, GetAsyncKeyStateReadsTheServerKeyMap) {
    const KeyStateCase cases[] = {
        {'A', XK_a}, {'7', XK_7}, {VK_LEFT, XK_Left}, {VK_ESCAPE, XK_Escape}, {VK_F4, XK_F4},
        {0x10, XK_Shift_R},  // VK_SHIFT: either Shift key
    };
    for (const KeyStateCase& c : cases) {
        SCOPED_TRACE(c.virtualKey);
        KeyCode keycode = XKeysymToKeycode(m_observer, c.keysym);
        ASSERT_NE(keycode, 0);
        XTestFakeKeyEvent(m_observer, keycode, True, CurrentTime);
        XSync(m_observer, False);
        EXPECT_EQ(static_cast<unsigned short>(GetAsyncKeyState(c.virtualKey)) & 0x8000u, 0x8000u);
        XTestFakeKeyEvent(m_observer, keycode, False, CurrentTime);
        XSync(m_observer, False);
        EXPECT_EQ(static_cast<unsigned short>(GetAsyncKeyState(c.virtualKey)) & 0x8000u, 0u);
    }
    // A test's key state stands in for the server's.
    Testing::SetKeyState('A', static_cast<SHORT>(0x8001));
    EXPECT_EQ(GetAsyncKeyState('A'), static_cast<SHORT>(0x8001));
}

namespace {

bool IsHeld(int virtualKey) { return (static_cast<unsigned short>(GetAsyncKeyState(virtualKey)) & 0x8000u) != 0; }

}  // namespace

// Once frames are presented, one frame's key reads share one key map from the server, taken
// at the first read after the present or a poll of the queue.
TEST_F(UserServicesTest, KeyReadsOfOneFrameShareOneKeyMap) {
    const KeyCode keycode = XKeysymToKeycode(m_observer, XK_d);
    ASSERT_NE(keycode, 0);
    Testing::FailNextCall("SwapBuffers", ERROR_INVALID_HANDLE);
    SwapBuffers(nullptr);  // a frame ends, whether its present works or not

    XTestFakeKeyEvent(m_observer, keycode, True, CurrentTime);
    XSync(m_observer, False);
    EXPECT_TRUE(IsHeld('D'));
    XTestFakeKeyEvent(m_observer, keycode, False, CurrentTime);
    XSync(m_observer, False);
    EXPECT_TRUE(IsHeld('D')) << "the same frame still sees its own key map";

    MSG message;
    PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);
    EXPECT_FALSE(IsHeld('D')) << "a poll of the queue reads the map afresh";

    XTestFakeKeyEvent(m_observer, keycode, True, CurrentTime);
    XSync(m_observer, False);
    Testing::FailNextCall("SwapBuffers", ERROR_INVALID_HANDLE);
    SwapBuffers(nullptr);
    EXPECT_TRUE(IsHeld('D')) << "so does the next frame";
    XTestFakeKeyEvent(m_observer, keycode, False, CurrentTime);
    XSync(m_observer, False);

    // Outside frames every read asks the server.
    Testing::Reset();
    EXPECT_FALSE(IsHeld('D'));
}
