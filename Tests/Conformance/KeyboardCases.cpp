// GetAsyncKeyState with real key presses, as the scene reads its keys every frame: letters
// and arrows, and the keypad, whose keys are digits while NumLock is on and arrows while it
// is off. Another program holds the keys down through the X server.
#include "OutsideProgram.h"
#include "UserCaseFixture.h"

namespace {

using KeyState = UserCase;

constexpr int VkShift = 0x10;
constexpr int VkNumpad4 = 0x64;
constexpr int VkNumpad8 = 0x68;

bool IsHeld(int virtualKey) { return (static_cast<unsigned short>(GetAsyncKeyState(virtualKey)) & 0x8000u) != 0; }

constexpr const char* Title = "Conformance key state";

// Holds the key (xdotool's name) down, or lets it go, in the window with the focus.
void Press(const char* action, const char* key) {
    std::string output;
    ASSERT_EQ(RunOutside(std::string("activate \"$(window_titled '") + Title + "')\" && xdotool " + action + " " + key,
                         &output),
              0)
        << output;
    HandlePendingMessages();
}

struct HeldKeyCase {
    const char* key;
    int virtualKey;
};

TEST_F(KeyState, HeldKeysHaveTheHighBitAndReleasedKeysNot) {
    const HeldKeyCase cases[] = {
        {"a", 'A'}, {"d", 'D'}, {"q", 'Q'}, {"Left", VK_LEFT}, {"Up", VK_UP}, {"Escape", VK_ESCAPE},
        {"Shift_R", VkShift},  // VK_SHIFT stands for either Shift key
    };
    ASSERT_NE(ShowGameWindow(Title), nullptr);
    for (const HeldKeyCase& c : cases) {
        SCOPED_TRACE(c.key);
        Press("keydown", c.key);
        EXPECT_TRUE(IsHeld(c.virtualKey));
        Press("keyup", c.key);
        EXPECT_FALSE(IsHeld(c.virtualKey));
    }
}

// What one press of a keypad key shows with NumLock as it is.
struct KeypadReading {
    bool digitHeld;      // VK_NUMPAD8 or VK_NUMPAD4
    bool arrowHeld;      // VK_UP or VK_LEFT
    WPARAM keyDown;      // the virtual key of its WM_KEYDOWN
    bool typesTheDigit;  // a WM_CHAR of the digit followed
};

KeypadReading ReadKeypadKey(const char* key, int digitKey, int arrowKey, char digit) {
    g_received.clear();
    Press("keydown", key);
    KeypadReading reading = {IsHeld(digitKey), IsHeld(arrowKey), 0, false};
    Press("keyup", key);
    for (const ReceivedMessage& received : g_received) {
        if (received.message == WM_KEYDOWN && reading.keyDown == 0) {
            reading.keyDown = received.wParam;
        }
        reading.typesTheDigit |= received.message == WM_CHAR && received.wParam == static_cast<WPARAM>(digit);
    }
    return reading;
}

struct KeypadCase {
    const char* key;  // the keypad key, by its name without NumLock
    int digitKey;
    int arrowKey;
    char digit;
};

// With NumLock on, a keypad key is its digit (and types it); with NumLock off, it is the arrow.
// The X server's NumLock state is unknown at the start, so the case reads each key in both
// states, pressing NumLock in between and again at the end.
TEST_F(KeyState, KeypadKeysAreDigitsWithNumLockAndArrowsWithout) {
    const KeypadCase cases[] = {
        {"KP_Up", VkNumpad8, VK_UP, '8'},
        {"KP_Left", VkNumpad4, VK_LEFT, '4'},
    };
    ASSERT_NE(ShowGameWindow(Title), nullptr);
    for (const KeypadCase& c : cases) {
        SCOPED_TRACE(c.key);
        KeypadReading readings[2];
        for (KeypadReading& reading : readings) {
            reading = ReadKeypadKey(c.key, c.digitKey, c.arrowKey, c.digit);
            Press("key", "Num_Lock");
        }
        EXPECT_NE(readings[0].digitHeld, readings[1].digitHeld) << "NumLock changes the key";
        for (const KeypadReading& reading : readings) {
            const bool numLockOn = reading.typesTheDigit;
            EXPECT_EQ(reading.digitHeld, numLockOn);
            EXPECT_EQ(reading.arrowHeld, !numLockOn);
            EXPECT_EQ(reading.keyDown, static_cast<WPARAM>(numLockOn ? c.digitKey : c.arrowKey));
        }
    }
}

}  // namespace
