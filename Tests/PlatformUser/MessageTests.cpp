// The keyboard state under the test controls: a test's key state, and the frames' shared key
// map. What Win32 itself shows of messages and keys is in Tests/Conformance.
#include "UserFixture.h"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

TEST_F(UserServicesTest, TestKeyStateStandsInForTheServers) {
    Testing::SetKeyState('A', static_cast<SHORT>(0x8001));
    EXPECT_EQ(GetAsyncKeyState('A'), static_cast<SHORT>(0x8001));
    Testing::Reset();
    EXPECT_EQ(GetAsyncKeyState('A'), 0);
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

// While one of the program's windows holds the keyboard focus, the server sends it every key
// press and release, and the whole key map right after the focus comes: the key state is
// known from those events and a read asks the server nothing. Once the focus has gone, the
// reads ask the server again.
namespace {

// A key held down through the XTest extension for as long as the object lives.
class HeldKey {
public:
    HeldKey(Display* observer, KeySym keysym) : m_observer(observer), m_keycode(XKeysymToKeycode(observer, keysym)) {
        XTestFakeKeyEvent(m_observer, m_keycode, True, CurrentTime);
        XSync(m_observer, False);
    }
    ~HeldKey() {
        XTestFakeKeyEvent(m_observer, m_keycode, False, CurrentTime);
        XSync(m_observer, False);
    }
    HeldKey(const HeldKey&) = delete;
    HeldKey& operator=(const HeldKey&) = delete;

private:
    Display* m_observer;
    KeyCode m_keycode;
};

class FocusedKeyState : public UserServicesTest {
protected:
    void SetUp() override {
        UserServicesTest::SetUp();
        m_window = CreateTestWindow();
        ASSERT_NE(m_window, nullptr);
        ShowWindow(m_window, SW_SHOW);
        // Another program's window, which the window manager leaves alone.
        XSetWindowAttributes attributes = {};
        attributes.override_redirect = True;
        m_otherWindow = XCreateWindow(m_observer, DefaultRootWindow(m_observer), 0, 0, 10, 10, 0, CopyFromParent,
                                      InputOutput, CopyFromParent, CWOverrideRedirect, &attributes);
        XMapWindow(m_observer, m_otherWindow);
        SetFocusFromOutside(Platform::X11::GetXWindow(m_window));
        IsHeld('D');  // the first read of a key learns its codes from the server's keyboard mapping
    }
    void TearDown() override {
        XDestroyWindow(m_observer, m_otherWindow);
        SetFocusFromOutside(PointerRoot);
        UserServicesTest::TearDown();
    }

    void SetFocusFromOutside(Window window) {
        XSetInputFocus(m_observer, window, RevertToPointerRoot, CurrentTime);
        XSync(m_observer, False);
        TakeMessages();
    }

    // Whether the key is held, and whether reading it sent the server a request.
    struct Reading {
        bool held;
        bool askedTheServer;
    };
    static Reading Read(int virtualKey) {
        Display* display = Platform::X11::GetDisplay();
        const unsigned long nextRequest = XNextRequest(display);
        const bool held = IsHeld(virtualKey);
        return {held, XNextRequest(display) != nextRequest};
    }

    HWND m_window = nullptr;
    Window m_otherWindow = 0;
};

}  // namespace

TEST_F(FocusedKeyState, KeysComeFromTheEventsWithoutAskingTheServer) {
    {
        HeldKey d(m_observer, XK_d);
        // The press has arrived but is not taken off the queue yet: it counts already.
        XSync(Platform::X11::GetDisplay(), False);
        const Reading reading = Read('D');
        EXPECT_TRUE(reading.held);
        EXPECT_FALSE(reading.askedTheServer);
        TakeMessages();
    }
    TakeMessages();
    const Reading reading = Read('D');
    EXPECT_FALSE(reading.held);
    EXPECT_FALSE(reading.askedTheServer);
}

TEST_F(FocusedKeyState, KeysHeldBeforeTheFocusCameAreHeld) {
    SetFocusFromOutside(m_otherWindow);
    HeldKey d(m_observer, XK_d);
    SetFocusFromOutside(Platform::X11::GetXWindow(m_window));
    const Reading reading = Read('D');
    EXPECT_TRUE(reading.held);
    EXPECT_FALSE(reading.askedTheServer);
}

TEST_F(FocusedKeyState, OnceTheFocusHasGoneTheServerIsAsked) {
    SetFocusFromOutside(m_otherWindow);
    HeldKey d(m_observer, XK_d);  // no window of the program hears of it
    TakeMessages();
    const Reading reading = Read('D');
    EXPECT_TRUE(reading.held);
    EXPECT_TRUE(reading.askedTheServer);
}

TEST_F(FocusedKeyState, KeyEventsSentByAProgramAreNotHeldKeys) {
    XEvent sent = {};
    sent.xkey.type = KeyPress;
    sent.xkey.window = Platform::X11::GetXWindow(m_window);
    sent.xkey.root = DefaultRootWindow(m_observer);
    sent.xkey.keycode = XKeysymToKeycode(m_observer, XK_d);
    sent.xkey.same_screen = True;
    XSendEvent(m_observer, sent.xkey.window, False, KeyPressMask, &sent);
    XSync(m_observer, False);
    TakeMessages();
    const Reading reading = Read('D');
    EXPECT_FALSE(reading.held);
    EXPECT_FALSE(reading.askedTheServer);
}
