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
