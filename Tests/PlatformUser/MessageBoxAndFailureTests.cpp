// Message boxes in test mode, and the injected failure of every failable user call.
#include "UserFixture.h"

#include <ostream>
#include <string>

TEST_F(UserServicesTest, MessageBoxInTestModeIsRecordedAndGivesTheScriptedAnswer) {
    HWND window = CreateTestWindow();
    ASSERT_NE(window, nullptr);
    // Answers are queued and taken in order, one for each box, so both can be scripted before the
    // first box is shown.
    Testing::ScriptMessageBoxAnswer(IDNO);
    Testing::ScriptMessageBoxAnswer(IDOK);
    EXPECT_EQ(MessageBoxA(window, "First line\nSecond line", "Exit Program?", MB_YESNO | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(MessageBoxA(nullptr, "Plain", nullptr, MB_OK), IDOK);

    const std::vector<Testing::MessageBoxRecord>& boxes = Testing::MessageBoxesShown();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].owner, window);
    EXPECT_EQ(boxes[0].text, "First line\nSecond line");
    EXPECT_TRUE(boxes[0].hasCaption);
    EXPECT_EQ(boxes[0].caption, "Exit Program?");
    EXPECT_EQ(boxes[0].flags, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION));
    EXPECT_EQ(boxes[1].owner, nullptr);
    EXPECT_FALSE(boxes[1].hasCaption);
    EXPECT_EQ(boxes[1].flags, static_cast<UINT>(MB_OK));
    // No dialog window was made for either.
    EXPECT_TRUE(TakeMessages().empty());
}

struct InjectedFailure {
    // This name is used twice: to request the failure and to look for the call in the log
    // afterwards. It must match the name the layer uses for the call.
    const char* function;
    // Makes the call on the fixture's window; true when it gave its failure result.
    bool (*call)(HWND window);
    // True when the call left nothing behind.
    bool (*unchanged)(HWND window);
};

namespace {

// A class apart from the fixture's own: it must stay unregistered, so that failing to unregister
// it proves the injected failure registered nothing.
constexpr const char* InjectedClassName = "Injected Failure Class";

WNDCLASSEXA InjectedClass() {
    WNDCLASSEXA windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = InjectedClassName;
    return windowClass;
}

// The rectangles are filled with -7 before the call, so any field written by a failing call shows.
bool RectUntouched(const RECT& rect) {
    return rect.left == -7 && rect.top == -7 && rect.right == -7 && rect.bottom == -7;
}

// To cover another failable call, add a row. The lambdas must capture nothing, since they are
// stored as plain function pointers. Each unchanged check runs after the injected failure is used
// up, so the calls it makes are real ones.
const InjectedFailure g_failures[] = {
    {"RegisterClassExA",
     [](HWND) {
         WNDCLASSEXA windowClass = InjectedClass();
         return RegisterClassExA(&windowClass) == 0;
     },
     [](HWND) { return UnregisterClassA(InjectedClassName, GetModuleHandleA(nullptr)) == FALSE; }},
    {"UnregisterClassA", [](HWND) { return UnregisterClassA("Platform User Test Class", GetModuleHandleA(nullptr)) == FALSE; },
     [](HWND) {
         WNDCLASSEXA again = InjectedClass();
         again.lpszClassName = "Platform User Test Class";
         return RegisterClassExA(&again) == 0;  // still registered
     }},
    {"CreateWindowExA",
     [](HWND) {
         // Creating a window sends it messages, so an empty g_received afterwards shows that
         // creation never began.
         return CreateWindowExA(0, "Platform User Test Class", "", FixedWindowStyle, 0, 0, 10, 10, nullptr,
                                nullptr, GetModuleHandleA(nullptr), nullptr) == nullptr;
     },
     [](HWND) { return g_received.empty(); }},
    {"DestroyWindow", [](HWND window) { return DestroyWindow(window) == FALSE; },
     [](HWND window) { return IsWindow(window) != FALSE && g_received.empty(); }},
    {"GetWindowRect",
     [](HWND window) {
         RECT rect = {-7, -7, -7, -7};
         return GetWindowRect(window, &rect) == FALSE && RectUntouched(rect);
     },
     [](HWND) { return true; }},
    {"GetClientRect",
     [](HWND window) {
         RECT rect = {-7, -7, -7, -7};
         return GetClientRect(window, &rect) == FALSE && RectUntouched(rect);
     },
     [](HWND) { return true; }},
    {"MoveWindow", [](HWND window) { return MoveWindow(window, 0, 0, 333, 222, TRUE) == FALSE; },
     [](HWND window) {
         RECT client = {};
         return GetClientRect(window, &client) && client.right != 333 && client.bottom != 222;
     }},
    {"MessageBoxA", [](HWND window) { return MessageBoxA(window, "text", "caption", MB_OK) == 0; },
     [](HWND) { return Testing::MessageBoxesShown().empty(); }},
};

// Where the window is, as the layer gives it and as the X server holds it.
struct WindowGeometry {
    RECT window;
    RECT client;
    int x, y;
    unsigned width, height;
};

// RECT is a plain C structure without a comparison of its own.
bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

bool operator==(const WindowGeometry& a, const WindowGeometry& b) {
    return SameRect(a.window, b.window) && SameRect(a.client, b.client) && a.x == b.x && a.y == b.y &&
           a.width == b.width && a.height == b.height;
}

// EXPECT_EQ uses this to print both geometries when they differ. The client area is given as a
// size, since its left and top are 0.
std::ostream& operator<<(std::ostream& out, const WindowGeometry& g) {
    return out << "window " << g.window.left << "," << g.window.top << "-" << g.window.right << ","
               << g.window.bottom << " client " << g.client.right << "x" << g.client.bottom << " X window " << g.x
               << "," << g.y << " " << g.width << "x" << g.height;
}

}  // namespace

TEST_F(UserServicesTest, InjectedFailureMakesEachFailableCallFailWithTheGivenCode) {
    HWND window = CreateTestWindow();
    ASSERT_NE(window, nullptr);
    // Asks both sides: the layer for its rectangles, and the X server, through the observer's
    // connection, for the real window. A layer that kept its own numbers right but moved the X
    // window, or the reverse, is caught.
    const auto geometryOf = [this](HWND of) {
        WindowGeometry geometry = {};
        EXPECT_TRUE(GetWindowRect(of, &geometry.window));
        EXPECT_TRUE(GetClientRect(of, &geometry.client));
        // Whatever the layer has sent reaches the server before the observer asks.
        XSync(Platform::X11::GetDisplay(), False);
        ::Window root = 0;
        // XGetGeometry fills in all its outputs, so the root, border and depth need somewhere to
        // go although nothing reads them.
        unsigned border = 0, depth = 0;
        EXPECT_TRUE(XGetGeometry(m_observer, Platform::X11::GetXWindow(of), &root, &geometry.x, &geometry.y,
                                 &geometry.width, &geometry.height, &border, &depth));
        return geometry;
    };
    // Each row gets a code of its own, 5001 for the first and 5002 for the next, so a code left
    // over from an earlier row cannot pass.
    DWORD code = 5000;
    for (const InjectedFailure& failure : g_failures) {
        SCOPED_TRACE(failure.function);
        ++code;
        // This must come before FailNextCall: geometryOf itself calls GetWindowRect and
        // GetClientRect and would use up the failure meant for those rows.
        const WindowGeometry before = geometryOf(window);
        // Messages from creating the window or from an earlier row would otherwise be taken for
        // traces of this call.
        g_received.clear();
        Testing::FailNextCall(failure.function, code);
        SetLastError(ERROR_SUCCESS);
        EXPECT_TRUE(failure.call(window));
        // The code is read before the unchanged check, whose own calls may set another.
        EXPECT_EQ(GetLastError(), code);
        EXPECT_TRUE(failure.unchanged(window));
        EXPECT_EQ(geometryOf(window), before) << "a failed call moved or resized the window";
    }
    const std::vector<std::string>& calls = Testing::FailableCallsMade();
    for (const InjectedFailure& failure : g_failures) {
        EXPECT_NE(std::find(calls.begin(), calls.end(), failure.function), calls.end()) << failure.function;
    }
}
