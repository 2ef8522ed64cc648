// The message queue as the main loop uses it: PostQuitMessage's WM_QUIT after the pending
// messages, and the character messages that TranslateMessage makes of real key presses.
#include "OutsideProgram.h"
#include "UserCaseFixture.h"

namespace {

using MessageQueue = UserCase;

constexpr UINT FirstPosted = 0x0400;  // WM_USER
constexpr UINT SecondPosted = 0x0401;

TEST_F(MessageQueue, QuitComesAfterThePendingMessagesAndReachesNoProcedure) {
    const HWND window = CreateGameWindow("Conformance quit");
    ASSERT_NE(window, nullptr);
    HandlePendingMessages();
    ASSERT_TRUE(PostMessageA(window, FirstPosted, 1, 0));
    PostQuitMessage(3);
    ASSERT_TRUE(PostMessageA(window, SecondPosted, 2, 0));

    MSG message;
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, FirstPosted);
    EXPECT_EQ(message.hwnd, window);
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, SecondPosted);
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(message.wParam, 3u);
    EXPECT_EQ(message.hwnd, nullptr);
    EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) << "the quit request is taken once";

    g_received.clear();
    MSG quit = {};
    quit.message = WM_QUIT;
    EXPECT_EQ(DispatchMessageA(&quit), 0);
    EXPECT_TRUE(g_received.empty());
}

struct CharacterCase {
    const char* keys;  // as typed from outside
    WPARAM virtualKey;
};

// Esc is seen as the character that TranslateMessage makes of the key, so a key that the
// layout turns into the same character (Ctrl+[ on a US layout) gives it too; the character
// comes right after its key-down.
TEST_F(MessageQueue, TranslateMessageMakesCharacter27OfEscAndOfCtrlBracket) {
    const CharacterCase cases[] = {
        {"Escape", VK_ESCAPE},
        {"ctrl+bracketleft", 0xDB},  // VK_OEM_4
    };
    ASSERT_NE(ShowGameWindow("Conformance characters"), nullptr);
    for (const CharacterCase& c : cases) {
        SCOPED_TRACE(c.keys);
        g_received.clear();
        std::string output;
        ASSERT_EQ(RunOutside(std::string("type_into 'Conformance characters' ") + c.keys, &output), 0) << output;
        HandlePendingMessages();
        std::vector<WPARAM> characters;
        bool characterFollowsKeyDown = false;
        for (size_t i = 0; i < g_received.size(); ++i) {
            const ReceivedMessage& received = g_received[i];
            if (received.wParam == c.virtualKey && (received.message == WM_KEYDOWN || received.message == WM_KEYUP)) {
                const bool down = received.message == WM_KEYDOWN;
                EXPECT_EQ(received.lParam & 0xFFFF, 1) << "repeat count";
                EXPECT_EQ((received.lParam >> 30) & 3, down ? 0 : 3) << "previous and transition state";
            }
            if (g_received[i].message == WM_CHAR) {
                characters.push_back(g_received[i].wParam);
                characterFollowsKeyDown = i > 0 && g_received[i - 1].message == WM_KEYDOWN &&
                                          g_received[i - 1].wParam == c.virtualKey;
            }
        }
        EXPECT_EQ(characters, (std::vector<WPARAM>{27}));
        EXPECT_TRUE(characterFollowsKeyDown);
    }
}

}  // namespace
