/*
 * Runs the application inside the test process and returns a record of what it did.
 * RunWholeProgram empties the message queue, resets the once-per-run state, lets the caller arm
 * failures and keys, and then times RunApplication. The test controls' records are copied out
 * before they are reset, and RemoveLeftovers then notes and removes any context, windows and class
 * still there.
 */
#include "Support/WholeProgram.h"

#include "Application/MainWindow.h"
#include "Diagnostics/ErrorReporting.h"
#include "Game/FrameTimer.h"
#include "Graphics/DataFile.h"

#include <chrono>

namespace {

const char* const MainWindowClassName = "Morvane's Main Window Class";
constexpr WPARAM EscapeCharacter = 27;

// Drops messages without dispatching them; a WM_QUIT left over from one run could otherwise end
// the next run's message loop at once.
void DrainMessageQueue() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
}

// The run's checks look at the boxes afterwards.
void AcceptDefaultAnswer(const Testing::MessageBoxRecord&) {}

// Whether the main window's class could be registered now; registers and removes it again.
bool ClassIsFree() {
    WNDCLASSEXA windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = MainWindowClassName;
    // Registration fails while the name is taken, which RemoveLeftovers reads as a class left
    // behind.
    if (RegisterClassExA(&windowClass) == 0) {
        return false;
    }
    UnregisterClassA(MainWindowClassName, GetModuleHandleA(nullptr));
    return true;
}

// Notes and takes away what a run left behind, so that the next run starts as a new process would.
void RemoveLeftovers(WholeProgramRun& run, const std::vector<HWND>& windows) {
    const HGLRC context = wglGetCurrentContext();
    run.contextLeftCurrent = context != nullptr;
    if (context != nullptr) {
        wglMakeCurrent(nullptr, nullptr);
        wglDeleteContext(context);
    }
    for (HWND window : windows) {
        // Windows that the run destroyed itself fail this test, so the count covers just those
        // still open.
        if (IsWindow(window)) {
            ++run.windowsLeft;
            DestroyWindow(window);
        }
    }
    g_mainWindow = nullptr;
    // Checked after the windows are gone, because a class can't be unregistered while a window of
    // it exists.
    run.classLeft = !ClassIsFree();
    if (run.classLeft) {
        UnregisterClassA(MainWindowClassName, GetModuleHandleA(nullptr));
    }
    DrainMessageQueue();
}

}  // namespace

void StartAsANewProcess() {
    ForgetReportedOpenGlErrorsForTests();
    ForgetUnopenedDataFilesForTests();
    Testing::Reset();
    Testing::SetUnscriptedMessageBoxHandler(AcceptDefaultAnswer);
}

void PressEscAtSwap(int swap) { Testing::PostMessageAtSwapBuffers(swap, WM_CHAR, EscapeCharacter, 0); }

WholeProgramRun RunWholeProgram(const std::function<void()>& arm) {
    DrainMessageQueue();
    // Done here because StartAsANewProcess leaves the frame timer alone.
    FrameTimer::ResetForTests();
    StartAsANewProcess();
    arm();

    const auto start = std::chrono::steady_clock::now();
    WholeProgramRun run;
    run.exitCode = RunApplication(GetModuleHandleA(nullptr), SW_SHOW);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    run.boxes = Testing::MessageBoxesShown();
    run.debugOutput = Testing::DebugOutput();
    run.failableCalls = Testing::FailableCallsMade();
    run.glCalls = Testing::GlCallsMade();
    run.glErrorChecks = Testing::GlErrorChecksMade();
    run.liveGlObjects = Testing::LiveGlObjects();
    run.badGlDeletions = Testing::BadGlDeletions();
    run.swaps = Count(run.failableCalls, "SwapBuffers");
    // Taken before the Reset below, since RemoveLeftovers needs the handles afterwards.
    const std::vector<HWND> windows = Testing::WindowsCreated();

    Testing::Reset();
    RemoveLeftovers(run, windows);
    Testing::Reset();
    return run;
}

int Count(const std::vector<std::string>& calls, const std::string& name) {
    int count = 0;
    for (const std::string& call : calls) {
        // Whole names are compared: counting "SwapBuffers" in {"SwapBuffers", "GetDC",
        // "SwapBuffers"} gives 2, and an empty list gives 0.
        count += call == name ? 1 : 0;
    }
    return count;
}

bool IsQuitQuestion(const Testing::MessageBoxRecord& box) { return box.text == "Are you sure you want to quit?"; }
