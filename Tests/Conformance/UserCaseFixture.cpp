/*
 * Gives each user case a freshly registered window class whose procedure logs its messages and
 * answers as the case has told it to. SetUp resets the shared globals before it registers the
 * class; a case then sets g_procedure, creates windows and reads the log through Received.
 * CreateGameWindow keeps the handles, so that TearDown can destroy the windows before it
 * unregisters the class.
 */
#include "UserCaseFixture.h"

#include "OutsideProgram.h"

#include <algorithm>

// These are globals because Windows calls the procedure as a plain function, which has no pointer
// to the fixture.
std::vector<ReceivedMessage> g_received;
ProcedureScript g_procedure;
LPVOID g_createParameterSeen = nullptr;

namespace {

LRESULT CALLBACK RecordingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Logged before any answer is chosen, so refused messages appear too. An lParam that is a
    // pointer is kept as a number and must not be followed later.
    g_received.push_back({window, message, wParam, lParam});
    if (message == WM_NCCREATE) {
        // For WM_NCCREATE, lParam points to the creation data, whose lpCreateParams is the last
        // argument of CreateWindowExA.
        g_createParameterSeen = reinterpret_cast<const CREATESTRUCTA*>(lParam)->lpCreateParams;
        if (g_procedure.refuseNcCreate) {
            return FALSE;
        }
    }
    if (message == WM_CREATE && g_procedure.refuseCreate) {
        // Windows takes -1 from WM_CREATE, or FALSE from WM_NCCREATE, as a refusal, and
        // CreateWindowExA then returns null.
        return -1;
    }
    LRESULT result = 0;
    if (g_procedure.handle != nullptr && g_procedure.handle(window, message, wParam, &result)) {
        return result;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

void UserCase::SetUp() {
    g_received.clear();
    g_procedure = ProcedureScript();
    g_createParameterSeen = nullptr;
    const HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSEXA windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_OWNDC;
    windowClass.lpfnWndProc = RecordingProcedure;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(107));
    windowClass.hIconSm = LoadIconA(instance, MAKEINTRESOURCEA(108));
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    // Windows takes a system colour number plus 1 in place of a brush handle; the 1 keeps colour 0
    // apart from a null brush.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BACKGROUND + 1));
    windowClass.lpszClassName = ClassName;
    m_atom = RegisterClassExA(&windowClass);
    ASSERT_NE(m_atom, 0);
}

void UserCase::TearDown() {
    for (HWND window : m_windows) {
        // A case may have destroyed its window already. Those left must go before the class, which
        // cannot be unregistered while it has windows.
        if (IsWindow(window)) {
            DestroyWindow(window);
        }
    }
    HandlePendingMessages();
    EXPECT_TRUE(UnregisterClassA(ClassName, GetModuleHandleA(nullptr)));
}

HWND UserCase::CreateGameWindow(const char* title, LPVOID parameter) {
    const HWND window = CreateWindowExA(GameExStyle, ClassName, title, GameStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                                        CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, GetModuleHandleA(nullptr),
                                        parameter);
    if (window != nullptr) {
        m_windows.push_back(window);
    }
    return window;
}

HWND UserCase::ShowGameWindow(const char* title) {
    const HWND window = CreateGameWindow(title);
    if (window != nullptr) {
        ShowWindow(window, SW_SHOWDEFAULT);
        HandlePendingMessages();
    }
    return window;
}

std::vector<UINT> UserCase::Received(std::initializer_list<UINT> kinds) {
    std::vector<UINT> messages;
    for (const ReceivedMessage& received : g_received) {
        // The result keeps the order of arrival and any repeats; the order of the kinds asked for
        // plays no part.
        if (std::find(kinds.begin(), kinds.end(), received.message) != kinds.end()) {
            messages.push_back(received.message);
        }
    }
    return messages;
}
