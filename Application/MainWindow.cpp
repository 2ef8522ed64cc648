#include "Application/MainWindow.h"

#include "Diagnostics/ErrorReporting.h"
#include "Game/Game.h"

#include <string>

HWND g_mainWindow = nullptr;

namespace {

constexpr char MainWindowClassName[] = "Morvane's Main Window Class";
constexpr char MainWindowTitle[] = "Morvane's QLT4187 Game";
constexpr int ClientAreaWidth = 800;
constexpr int ClientAreaHeight = 600;
constexpr WORD LargeIconResource = 107;
constexpr WORD SmallIconResource = 108;
constexpr WPARAM EscapeCharacter = 27;

// Destroying the window posts the quit message of a closed window (WM_NCDESTROY), which no
// loop will take any more; and a message box opened while a quit message is pending ends at
// once, unseen. It is taken here so that the clean-up's reports stay until answered.
void TakeStaleQuitMessage() {
    MSG quitMessage;
    PeekMessageA(&quitMessage, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
}

// Destroys the window, and reports a failure with its own error: the message is built from
// the last error before the stale quit message is taken, which may change it.
bool DestroyWindowAndReport(HWND window, const char* prefix, const char* caption) {
    if (!DestroyWindow(window)) {
        const std::string message = prefix + GetLastWindowsErrorMessage();
        TakeStaleQuitMessage();
        ShowShellMessage(message, caption);
        return false;
    }
    TakeStaleQuitMessage();
    return true;
}

// A failure while fitting the window is reported, and the half-made window must not stay.
void DestroyWindowAfterCreationError(HWND window) {
    DestroyWindowAndReport(window, "Windows failed to destroy the main window after an error in creation: ", nullptr);
}

// Keeps the frame that the system chose and makes the client area exactly 800 by 600.
bool FitClientArea(HWND window) {
    RECT windowRect;
    if (!GetWindowRect(window, &windowRect)) {
        ShowShellReport("Windows failed to get the coordinates of the main window: ", nullptr);
        return false;
    }
    RECT clientRect;
    if (!GetClientRect(window, &clientRect)) {
        ShowShellReport("Windows failed to get the dimensions of the main window's client area: ", nullptr);
        return false;
    }
    const int width = (windowRect.right - windowRect.left) - clientRect.right + ClientAreaWidth;
    const int height = (windowRect.bottom - windowRect.top) - clientRect.bottom + ClientAreaHeight;
    if (!MoveWindow(window, windowRect.left, windowRect.top, width, height, TRUE)) {
        ShowShellReport("Windows failed to resize the main window: ", nullptr);
        return false;
    }
    return true;
}

bool UserConfirmsQuit() {
    return MessageBoxA(g_mainWindow, "Are you sure you want to quit?", "Exit Program?", MB_YESNO | MB_ICONQUESTION) ==
           IDYES;
}

}  // namespace

int RunApplication(HINSTANCE instance, int showCommand) {
    if (RegisterMainWindowClass(instance) == 0) {
        return -1;
    }
    g_mainWindow = CreateMainWindow(instance, showCommand);
    if (g_mainWindow == nullptr) {
        UnregisterMainWindowClass(instance);
        return -1;
    }

    Game game;
    const bool ran = game.Run();
    const int exitCode = game.GetExitCode();

    // Both clean-up steps are attempted whatever the other gives.
    const bool destroyed = DestroyMainWindow();
    const bool unregistered = UnregisterMainWindowClass(instance);
    if (destroyed && unregistered) {
        return exitCode;
    }
    return ran ? exitCode : -1;
}

ATOM RegisterMainWindowClass(HINSTANCE instance) {
    WNDCLASSEXA windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    // Own device context: the graphics device holds the window's one DC for the whole run.
    windowClass.style = CS_OWNDC;
    windowClass.lpfnWndProc = MainWindowProcedure;
    windowClass.cbClsExtra = 0;
    windowClass.cbWndExtra = 0;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(LargeIconResource));
    windowClass.hIconSm = LoadIconA(instance, MAKEINTRESOURCEA(SmallIconResource));
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BACKGROUND + 1));
    windowClass.lpszMenuName = nullptr;
    windowClass.lpszClassName = MainWindowClassName;

    const ATOM classAtom = RegisterClassExA(&windowClass);
    if (classAtom == 0) {
        ShowShellReport("Windows failed to register the main window's class: ", "No Main Window Class");
    }
    return classAtom;
}

HWND CreateMainWindow(HINSTANCE instance, int showCommand) {
    // No sizing border and no maximise box: the client area stays 800 by 600.
    const HWND window = CreateWindowExA(WS_EX_OVERLAPPEDWINDOW, MainWindowClassName, MainWindowTitle,
                                        WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, CW_USEDEFAULT, CW_USEDEFAULT,
                                        CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance, nullptr);
    if (window == nullptr) {
        ShowShellReport("Windows failed to create the main window: ", "No Main Window");
        return nullptr;
    }
    if (!FitClientArea(window)) {
        DestroyWindowAfterCreationError(window);
        return nullptr;
    }
    ShowWindow(window, showCommand);
    return window;
}

bool DestroyMainWindow() {
    // The user may have closed the window already; then there is nothing left to do.
    if (g_mainWindow == nullptr) {
        return true;
    }
    if (!DestroyWindowAndReport(g_mainWindow, "Windows failed to destroy the main window: ",
                                "Couldn't Destroy Main Window")) {
        return false;
    }
    g_mainWindow = nullptr;
    return true;
}

bool UnregisterMainWindowClass(HINSTANCE instance) {
    if (!UnregisterClassA(MainWindowClassName, instance)) {
        ShowShellReport("Windows failed to unregister the main window's class: ",
                        "Couldn't Unregister Main Window Class");
        return false;
    }
    return true;
}

LRESULT CALLBACK MainWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_NCDESTROY:
        // The last message the window gets: however it was destroyed, the game ends with 0.
        g_mainWindow = nullptr;
        PostQuitMessage(0);
        return 0;
    case WM_CHAR:
        // The character, not the key-down: whatever key the layout turns into Esc asks too.
        if (wParam == EscapeCharacter && UserConfirmsQuit()) {
            PostQuitMessage(1);
            return 0;
        }
        break;
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}
