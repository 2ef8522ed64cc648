// Window classes and windows as the game uses them: registering and unregistering its class,
// the icons and cursor of the class, creating the main window hidden with the game's styles,
// fitting its client area to 800 by 600 with MoveWindow, and the messages of its creation,
// closing and destruction.
#include "OutsideProgram.h"
#include "UserCaseFixture.h"

namespace {

using WindowClasses = UserCase;
using Windows = UserCase;

TEST_F(WindowClasses, AtomIsAStringClassAtomAndTheErrorsAreWindowsErrors) {
    // Windows gives registered class names atoms from 0xC000 to 0xFFFF; smaller values are integer
    // atoms.
    EXPECT_GE(m_atom, 0xC000);
    const HINSTANCE instance = GetModuleHandleA(nullptr);

    WNDCLASSEXA again = {};
    again.cbSize = sizeof again;
    again.lpfnWndProc = DefWindowProcA;
    again.hInstance = instance;
    again.lpszClassName = "CONFORMANCE CASE CLASS";  // class names ignore case
    SetLastError(ERROR_SUCCESS);
    // The second registration differs from the fixture's in letter case alone, so it must clash
    // with it and return 0.
    EXPECT_EQ(RegisterClassExA(&again), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));

    // MAKEINTRESOURCEA puts the atom into the low 16 bits of a pointer whose other bits are zero,
    // which is how Windows tells it from a string.
    const HWND window = CreateWindowExA(0, MAKEINTRESOURCEA(m_atom), "by atom", GameStyle, 0, 0, 100, 100, nullptr,
                                        nullptr, instance, nullptr);
    ASSERT_NE(window, nullptr) << "the atom names the class as its name does";
    // Kept in the fixture's list, so that TearDown still destroys the window if the case stops
    // before its own DestroyWindow.
    m_windows.push_back(window);
    // The window just created still belongs to the class, so the class must stay registered.
    EXPECT_FALSE(UnregisterClassA(ClassName, instance));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_HAS_WINDOWS));
    ASSERT_TRUE(DestroyWindow(window));
    EXPECT_TRUE(UnregisterClassA(ClassName, instance)) << "once its last window is gone";
    EXPECT_FALSE(UnregisterClassA(ClassName, instance));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_DOES_NOT_EXIST));
    SetUp();  // registered again for the tear-down
}

TEST_F(WindowClasses, UnknownClassCannotBeFoundByCreateWindowExA) {
    // Cleared first, so that the code read below is the one that the failed creation set.
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(CreateWindowExA(0, "No Such Class", "", GameStyle, 0, 0, 10, 10, nullptr, nullptr,
                              GetModuleHandleA(nullptr), nullptr),
              nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));
}

TEST_F(WindowClasses, GameIconsAndTheArrowCursorLoad) {
    const HINSTANCE instance = GetModuleHandleA(nullptr);
    const HICON large = LoadIconA(instance, MAKEINTRESOURCEA(107));
    EXPECT_NE(large, nullptr);
    // LoadIconA loads a resource once and gives the same handle afterwards, so the two handles can
    // be compared.
    EXPECT_EQ(LoadIconA(instance, MAKEINTRESOURCEA(107)), large) << "a loaded icon is shared";
    EXPECT_NE(LoadIconA(instance, MAKEINTRESOURCEA(108)), nullptr);
    EXPECT_NE(LoadCursorA(nullptr, IDC_ARROW), nullptr);
    EXPECT_EQ(LoadIconA(instance, MAKEINTRESOURCEA(109)), nullptr) << "the game has no icon 109";
}

TEST_F(Windows, CreatedHiddenUntilShown) {
    const HWND window = CreateGameWindow("Conformance hidden window");
    ASSERT_NE(window, nullptr);
    // ShowWindow returns whether the window was visible before the call, not whether the call
    // succeeded, so a first false and then true show the change.
    EXPECT_FALSE(ShowWindow(window, SW_SHOWDEFAULT)) << "it was hidden";
    EXPECT_TRUE(ShowWindow(window, SW_SHOWDEFAULT)) << "it was shown";
}

// RECT has no comparison of its own, so the four edges are compared here.
bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The main window's sequence: the frame that GetWindowRect and GetClientRect give is kept, and
// the client area becomes 800 by 600 whatever the frame is.
TEST_F(Windows, ClientAreaBecomesExactly800By600) {
    const HWND window = CreateGameWindow("Conformance client area");
    ASSERT_NE(window, nullptr);
    RECT outer = {};
    RECT client = {};
    ASSERT_TRUE(GetWindowRect(window, &outer));
    ASSERT_TRUE(GetClientRect(window, &client));
    EXPECT_EQ(client.left, 0);
    EXPECT_EQ(client.top, 0);
    EXPECT_GT(client.right, 0);
    EXPECT_GT(client.bottom, 0);
    // The client rectangle starts at 0, 0, so its right and bottom are its width and height. An
    // outer size of 306 by 228 around a client area of 300 by 200 gives a frame of 6 by 28.
    const long frameWidth = (outer.right - outer.left) - client.right;
    const long frameHeight = (outer.bottom - outer.top) - client.bottom;
    EXPECT_GE(frameWidth, 0);
    EXPECT_GT(frameHeight, 0) << "a caption at least";

    // MoveWindow takes the outer size, so the frame is added to the client size wanted: a frame of
    // 6 by 28 asks for 806 by 628.
    const int width = static_cast<int>(frameWidth + 800);
    const int height = static_cast<int>(frameHeight + 600);
    ASSERT_TRUE(MoveWindow(window, outer.left, outer.top, width, height, TRUE));
    // Both rectangles are read again, because MoveWindow returning true does not tell which size
    // the window got.
    RECT moved = {};
    ASSERT_TRUE(GetClientRect(window, &client));
    ASSERT_TRUE(GetWindowRect(window, &moved));
    EXPECT_TRUE(SameRect(client, RECT{0, 0, 800, 600}));
    EXPECT_TRUE(SameRect(moved, RECT{outer.left, outer.top, outer.left + width, outer.top + height}));

    ShowWindow(window, SW_SHOWDEFAULT);
    HandlePendingMessages();
    ASSERT_TRUE(GetClientRect(window, &client));
    ASSERT_TRUE(GetWindowRect(window, &moved));
    EXPECT_TRUE(SameRect(client, RECT{0, 0, 800, 600})) << "showing keeps the size";
    // After showing, just the size is compared: a window manager may place the window elsewhere.
    EXPECT_EQ(moved.right - moved.left, width);
    EXPECT_EQ(moved.bottom - moved.top, height);
}

// A filter for Received. The cases below compare against their own lists, so the order here does
// not matter.
constexpr std::initializer_list<UINT> LifeMessages = {WM_NCCREATE, WM_CREATE, WM_CLOSE, WM_DESTROY, WM_NCDESTROY};

struct CreationCase {
    const char* name;
    bool refuseNcCreate;
    bool refuseCreate;
    // A refused creation ends with WM_NCDESTROY and without WM_DESTROY, whichever of the two
    // messages was refused.
    std::vector<UINT> messages;  // what CreateWindowExA sends, of the life messages
};

TEST_F(Windows, CreationSendsNcCreateThenCreateAndRespectsTheirAnswers) {
    const CreationCase cases[] = {
        {"accepted", false, false, {WM_NCCREATE, WM_CREATE}},
        {"WM_NCCREATE refused", true, false, {WM_NCCREATE, WM_NCDESTROY}},
        {"WM_CREATE refused", false, true, {WM_NCCREATE, WM_CREATE, WM_NCDESTROY}},
    };
    // Only its address matters: it must come back through the creation data as the same pointer.
    int parameter = 0;
    for (const CreationCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The log and both refusals are set anew for each row, because the expected lists cover a
        // single creation.
        g_received.clear();
        g_procedure.refuseNcCreate = c.refuseNcCreate;
        g_procedure.refuseCreate = c.refuseCreate;
        const HWND window = CreateGameWindow("Conformance creation", &parameter);
        // The two sides are booleans: a window must exist exactly when neither message was
        // refused.
        EXPECT_EQ(window != nullptr, !c.refuseNcCreate && !c.refuseCreate);
        EXPECT_EQ(Received(LifeMessages), c.messages);
        EXPECT_EQ(g_createParameterSeen, &parameter);
    }
}

TEST_F(Windows, DestroyWindowSendsDestroyThenNcDestroyBeforeItReturns) {
    const HWND window = ShowGameWindow("Conformance destruction");
    ASSERT_NE(window, nullptr);
    // Drops the messages of creating and showing, so that the log below holds just the
    // destruction.
    g_received.clear();
    ASSERT_TRUE(DestroyWindow(window));
    // Compared without handling messages in between, so both must have reached the procedure
    // during the call.
    EXPECT_EQ(Received(LifeMessages), (std::vector<UINT>{WM_DESTROY, WM_NCDESTROY}));
    EXPECT_FALSE(IsWindow(window));
}

struct CloseCase {
    const char* name;
    // Run with the shell functions of OutsideProgram in front of it, so it can find the window by
    // its title.
    const char* script;
};

// The user closes the window through the window manager: its close button (which the window
// manager turns into a close request) or Alt+F4, which it leaves to the program. Either is
// the system command SC_CLOSE, which the default procedure turns into WM_CLOSE.
TEST_F(Windows, CloseRequestsArriveAsWmCloseAndTheDefaultProcedureDestroys) {
    const CloseCase cases[] = {
        {"close button", "wmctrl -i -c \"$(window_titled 'Conformance closing')\""},
        {"Alt+F4", "type_into 'Conformance closing' alt+F4"},
    };
    for (const CloseCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row needs a new window, since the one before was destroyed. Both have the same
        // title, which works because the wait below sees the first one gone before the second is
        // made.
        const HWND window = ShowGameWindow("Conformance closing");
        ASSERT_NE(window, nullptr);
        g_received.clear();
        std::string output;
        // RunOutside handles this thread's messages while the script runs, so the window may
        // already be gone when it returns.
        EXPECT_EQ(RunOutside(c.script, &output), 0) << output;
        // The script can end before the close request has reached the queue, so the messages are
        // handled until the window no longer exists.
        EXPECT_TRUE(HandleMessagesUntil([window] { return !IsWindow(window); }));
        EXPECT_EQ(Received({WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY, WM_NCDESTROY}),
                  (std::vector<UINT>{WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY, WM_NCDESTROY}));
    }
}

}  // namespace
