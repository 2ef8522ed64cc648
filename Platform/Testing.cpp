// The test controls and the layer's hooks into them. Everything here is process-wide state
// that only tests set; outside test mode each hook returns at its first flag test.
#include "Platform/Testing.h"
#include "Platform/TestHooks.h"
#include "Platform/X11/X11Internal.h"

#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace Platform {
// Lets a test steer the platform layer and look back at what the program asked of it. The Testing
// functions file requests and settings in the one g_controls object; the Platform hooks, called by
// the layer's services, count those requests down, hand out the overrides and append to logs that
// the Testing accessors return. Testing::Reset comes first in a test: it switches the hooks on and
// wipes whatever was requested before it. Counted requests are used up when they come due, while
// overrides hold until the next Reset.
bool g_inTestMode = false;
}

namespace {

// A request to act on the n-th call of a named function: `callsLeft` counts down to the
// call that it concerns (1 = the next one).
struct CallRequest {
    std::string function;
    // At least 1 while the request is stored: AddRequest refuses less, and TakeDueRequest erases
    // the request when it reaches 0.
    int callsLeft;
    // A Win32 error code in `failures`, an OpenGL error code in `glErrorInjections`.
    uint32_t code;
};

// Sizes the arrays that KindIndex indexes, so the values of GlObjectKind must stay within 0 to 3;
// a further kind needs a larger count here.
constexpr int GlObjectKindCount = 4;

// A message to post when a coming SwapBuffers (or WaitMessage) call is made: `callsLeft`
// counts down to it. A post at SwapBuffers goes to the window of the device context.
struct PostAtCall {
    int callsLeft;
    // Null for a post at SwapBuffers, whose target is known only when the swap happens.
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// All state that Reset must clear sits in one struct, because Reset assigns a fresh one. The
// initialisers here are therefore the state in which a test begins, and a new control needs its
// neutral value as its initialiser.
struct TestControls {
    std::vector<CallRequest> failures;
    std::vector<std::string> failableCalls;
    // One code for each function name. Entries are looked up but not used up, and a later request
    // for the same function replaces the earlier code.
    std::map<std::string, DWORD> lastErrorsLeft;

    bool frequencyOverridden = false;
    LONGLONG frequency = 0;

    std::map<std::string, intptr_t> wglProcAddresses;
    std::set<std::string> hiddenFromGetProcAddress;
    std::set<std::string> exportedFromOpenGlLibrary;
    std::vector<std::string> wglLookups;
    std::vector<std::string> getProcAddressLookups;

    // Injection has two stages: a request waits here for its OpenGL call, then its code moves to
    // `pendingGlErrors` until an error check takes it.
    std::vector<CallRequest> glErrorInjections;
    std::deque<GLenum> pendingGlErrors;
    bool shaderCompilerAvailable = true;
    std::vector<std::string> glCalls;
    std::vector<size_t> glErrorChecks;
    // One set for each kind, since OpenGL numbers the kinds separately: a buffer 1 and a texture 1
    // can both be live.
    std::set<GLuint> liveGlObjects[GlObjectKindCount];
    int glObjectsCreated[GlObjectKindCount] = {};
    int badGlDeletions = 0;

    std::deque<int> scriptedAnswers;
    std::vector<Testing::MessageBoxRecord> boxes;
    void (*unscriptedBoxHandler)(const Testing::MessageBoxRecord& box) = nullptr;

    std::vector<std::string> debugOutput;
    std::map<int, SHORT> keyStates;
    // A flag of its own, because a null window is itself an answer a test may want to give.
    bool foregroundOverridden = false;
    HWND foregroundWindow = nullptr;

    std::vector<HWND> windowsCreated;
    std::vector<PostAtCall> postsAtSwap;
    std::vector<PostAtCall> postsAtWait;
};

TestControls g_controls;

// Drops a request without a name or with a count below 1. A count of 0 would go to -1 at the first
// call and miss the test for 0.
void AddRequest(std::vector<CallRequest>* requests, const char* function, int nth, uint32_t code) {
    if (function == nullptr || nth < 1) {
        return;
    }
    requests->push_back(CallRequest{function, nth, code});
}

// Counts one call of `function` against every request for it. True when a request comes
// due on this call; the earliest-made of those gives `code`, and every due one is dropped.
bool TakeDueRequest(std::vector<CallRequest>* requests, const char* function, uint32_t* code) {
    bool due = false;
    for (auto it = requests->begin(); it != requests->end();) {
        // The name is compared first, so calls of other functions leave the count alone. With
        // requests for calls 1 and 2 of one function, the first call fires one and takes the other
        // from 2 to 1; the second call fires that.
        if (it->function == function && --it->callsLeft == 0) {
            if (!due) {
                *code = it->code;
                due = true;
            }
            // erase gives the entry after the removed one, so only the other branch advances.
            it = requests->erase(it);
        } else {
            ++it;
        }
    }
    return due;
}

int KindIndex(Testing::GlObjectKind kind) { return static_cast<int>(kind); }

// The low four bits hold the button set. MB_YESNO with an error icon is 0x14, which still masks to
// 4.
int DefaultButtonAnswer(UINT flags) {
    return (flags & 0x0000000FL) == MB_YESNO ? IDYES : IDOK;
}

}  // namespace

namespace Testing {

void Reset() {
    // Nothing in this file clears the flag again, so the hooks stay active from the first Reset
    // on.
    Platform::g_inTestMode = true;
    // The handler belongs to the test program, not to one test: a test that resets its
    // controls half-way must still fail on a box it did not expect.
    const auto unscriptedBoxHandler = g_controls.unscriptedBoxHandler;
    // The members keep their addresses, so a log reference obtained earlier stays valid but now
    // shows an empty list.
    g_controls = TestControls();
    g_controls.unscriptedBoxHandler = unscriptedBoxHandler;
    // The record of presented frames lives in the X11 code, out of reach of the assignment above.
    Platform::X11::ForgetFramesPresented();
}

// Two of these for one function come due on the same call, and the second is used up unseen. To
// fail two calls in a row, use FailCall with 1 and 2.
void FailNextCall(const char* function, DWORD errorCode) { AddRequest(&g_controls.failures, function, 1, errorCode); }

// `nth` counts from this request, not from Reset: after three calls have been made, 2 means the
// fifth.
void FailCall(const char* function, int nth, DWORD errorCode) {
    AddRequest(&g_controls.failures, function, nth, errorCode);
}

void ChangeLastErrorInEveryCall(const char* function, DWORD errorCode) {
    g_controls.lastErrorsLeft[function] = errorCode;
}

// The live log, not a copy: it grows with later calls. Calls that were let through are in it as
// well as those made to fail.
const std::vector<std::string>& FailableCallsMade() { return g_controls.failableCalls; }

void SetPerformanceFrequency(LONGLONG ticksPerSecond) {
    g_controls.frequencyOverridden = true;
    g_controls.frequency = ticksPerSecond;
}

void SetWglProcAddress(const char* name, intptr_t value) { g_controls.wglProcAddresses[name] = value; }

void HideFromGetProcAddress(const char* name) { g_controls.hiddenFromGetProcAddress.insert(name); }

void ExportFromOpenGlLibrary(const char* name) { g_controls.exportedFromOpenGlLibrary.insert(name); }

const std::vector<std::string>& WglProcAddressLookups() { return g_controls.wglLookups; }

const std::vector<std::string>& GetProcAddressLookups() { return g_controls.getProcAddressLookups; }

void InjectGlErrorAfter(const char* glFunction, GLenum code) {
    AddRequest(&g_controls.glErrorInjections, glFunction, 1, code);
}

void InjectGlErrorAfterCall(const char* glFunction, int nth, GLenum code) {
    AddRequest(&g_controls.glErrorInjections, glFunction, nth, code);
}

void SetShaderCompilerAvailable(bool available) { g_controls.shaderCompilerAvailable = available; }

const std::vector<std::string>& GlCallsMade() { return g_controls.glCalls; }

const std::vector<size_t>& GlErrorChecksMade() { return g_controls.glErrorChecks; }

int LiveGlObjects(GlObjectKind kind) {
    return static_cast<int>(g_controls.liveGlObjects[KindIndex(kind)].size());
}

// Sums over the kinds, so the same name live under two kinds counts twice.
int LiveGlObjects() {
    int live = 0;
    for (const std::set<GLuint>& names : g_controls.liveGlObjects) {
        live += static_cast<int>(names.size());
    }
    return live;
}

int BadGlDeletions() { return g_controls.badGlDeletions; }

// A running total that deletions do not lower, unlike LiveGlObjects.
int GlObjectsCreated(GlObjectKind kind) { return g_controls.glObjectsCreated[KindIndex(kind)]; }

void ScriptMessageBoxAnswer(int answer) { g_controls.scriptedAnswers.push_back(answer); }

const std::vector<MessageBoxRecord>& MessageBoxesShown() { return g_controls.boxes; }

void SetUnscriptedMessageBoxHandler(void (*handler)(const MessageBoxRecord& box)) {
    g_controls.unscriptedBoxHandler = handler;
}

const std::vector<std::string>& DebugOutput() { return g_controls.debugOutput; }

void SetKeyState(int virtualKey, SHORT state) { g_controls.keyStates[virtualKey] = state; }

const std::vector<HWND>& WindowsCreated() { return g_controls.windowsCreated; }

void PostMessageAtSwapBuffers(int nth, UINT message, WPARAM wParam, LPARAM lParam) {
    if (nth >= 1) {
        g_controls.postsAtSwap.push_back(PostAtCall{nth, nullptr, message, wParam, lParam});
    }
}

void PostMessageAtWaitMessage(int nth, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (nth >= 1) {
        g_controls.postsAtWait.push_back(PostAtCall{nth, window, message, wParam, lParam});
    }
}

void SetForegroundWindow(HWND window) {
    g_controls.foregroundOverridden = true;
    g_controls.foregroundWindow = window;
}

}  // namespace Testing

namespace Platform {

// The call is logged before any request is consulted. When it returns false the last error is
// untouched; when true the code is already set, so the caller need only return its own failure
// value.
bool CallFails(const char* function) {
    if (!g_inTestMode) {
        return false;
    }
    g_controls.failableCalls.push_back(function);
    uint32_t code = 0;
    if (!TakeDueRequest(&g_controls.failures, function, &code)) {
        return false;
    }
    SetLastError(code);
    return true;
}

void NoteLastErrorChangingCall(const char* function) {
    // The check for an empty map spares building a string from the name for the lookup.
    if (!g_inTestMode || g_controls.lastErrorsLeft.empty()) {
        return;
    }
    const auto left = g_controls.lastErrorsLeft.find(function);
    if (left != g_controls.lastErrorsLeft.end()) {
        SetLastError(left->second);
    }
}

// Looks without counting down, and answers true however far off the call is: a request for the
// third "fread" shows from now until that read. fopen_s relies on this to choose its stream before
// any reading starts.
bool CallFailurePending(const char* function) {
    if (!g_inTestMode) {
        return false;
    }
    for (const CallRequest& request : g_controls.failures) {
        if (request.function == function) {
            return true;
        }
    }
    return false;
}

bool AnswerMessageBoxForTest(HWND owner, LPCSTR text, LPCSTR caption, UINT flags, int* answer) {
    if (!g_inTestMode) {
        return false;
    }
    Testing::MessageBoxRecord box;
    box.owner = owner;
    box.text = text != nullptr ? text : "";
    box.hasCaption = caption != nullptr;
    box.caption = caption != nullptr ? caption : "";
    box.flags = flags;
    box.endedByPendingQuit = QuitMessagePending();
    // A waiting quit ends the box before the script is consulted, so a scripted answer stays
    // queued for the next box.
    if (box.endedByPendingQuit) {
        box.answer = IDOK;
        g_controls.boxes.push_back(box);
        *answer = box.answer;
        return true;
    }
    // Remembered before the pop: taking the last answer empties the queue, and a later test would
    // mistake this box for an unscripted one.
    const bool scripted = !g_controls.scriptedAnswers.empty();
    if (scripted) {
        box.answer = g_controls.scriptedAnswers.front();
        g_controls.scriptedAnswers.pop_front();
    } else {
        box.answer = DefaultButtonAnswer(flags);
    }
    // Stored before the handler runs, so the handler finds this box in MessageBoxesShown. It is
    // given the local copy, which stays valid even if the handler resets the controls.
    g_controls.boxes.push_back(box);
    if (!scripted && g_controls.unscriptedBoxHandler != nullptr) {
        g_controls.unscriptedBoxHandler(box);
    }
    *answer = box.answer;
    return true;
}

void RecordDebugOutput(LPCSTR text) {
    if (g_inTestMode) {
        g_controls.debugOutput.push_back(text != nullptr ? text : "");
    }
}

bool KeyStateOverride(int virtualKey, SHORT* state) {
    if (!g_inTestMode) {
        return false;
    }
    const auto it = g_controls.keyStates.find(virtualKey);
    if (it == g_controls.keyStates.end()) {
        return false;
    }
    *state = it->second;
    return true;
}

bool PerformanceFrequencyOverride(LONGLONG* ticksPerSecond) {
    if (!g_inTestMode || !g_controls.frequencyOverridden) {
        return false;
    }
    *ticksPerSecond = g_controls.frequency;
    return true;
}

void NoteGlCall(const char* function) {
    if (!g_inTestMode) {
        return;
    }
    g_controls.glCalls.push_back(function);
    uint32_t code = 0;
    if (TakeDueRequest(&g_controls.glErrorInjections, function, &code)) {
        g_controls.pendingGlErrors.push_back(static_cast<GLenum>(code));
    }
}

// Gives one error at a time, oldest first, so two pending errors take two checks to drain.
bool TakeInjectedGlError(GLenum* code) {
    if (!g_inTestMode || g_controls.pendingGlErrors.empty()) {
        return false;
    }
    *code = g_controls.pendingGlErrors.front();
    g_controls.pendingGlErrors.pop_front();
    return true;
}

void NoteGlErrorCheck() {
    if (g_inTestMode) {
        // Notes how many calls had been logged by then: an entry of 5 places the check after the
        // first five entries of GlCallsMade.
        g_controls.glErrorChecks.push_back(g_controls.glCalls.size());
    }
}

bool ShaderCompilerOverride(GLboolean* available) {
    // The override can only take the compiler away. When the setting is true, the real answer
    // stands.
    if (!g_inTestMode || g_controls.shaderCompilerAvailable) {
        return false;
    }
    *available = GL_FALSE;
    return true;
}

void NoteGlObjectsCreated(Testing::GlObjectKind kind, GLsizei count, const GLuint* names) {
    if (!g_inTestMode || names == nullptr) {
        return;
    }
    std::set<GLuint>& live = g_controls.liveGlObjects[KindIndex(kind)];
    for (GLsizei i = 0; i < count; ++i) {
        // A zero name stands for no object, so the names 3, 0, 4 add two. A name that OpenGL
        // reuses after deletion counts as created again.
        if (names[i] != 0) {
            live.insert(names[i]);
            ++g_controls.glObjectsCreated[KindIndex(kind)];
        }
    }
}

void NoteGlObjectsDeleted(Testing::GlObjectKind kind, GLsizei count, const GLuint* names) {
    if (!g_inTestMode || names == nullptr) {
        return;
    }
    std::set<GLuint>& live = g_controls.liveGlObjects[KindIndex(kind)];
    for (GLsizei i = 0; i < count; ++i) {
        // OpenGL ignores deletion of name 0, so that is no bad deletion. With only 5 live,
        // deleting 5, 5 removes it once and then counts one bad deletion.
        if (names[i] != 0 && live.erase(names[i]) == 0) {
            ++g_controls.badGlDeletions;
        }
    }
}

void NoteWindowCreated(HWND window) {
    if (g_inTestMode && window != nullptr) {
        // Handles are only added, so a window destroyed later remains listed.
        g_controls.windowsCreated.push_back(window);
    }
}

namespace {

// Taken out before posting, so that the request list is settled whatever the post does.
std::vector<PostAtCall> TakeDuePosts(std::vector<PostAtCall>* posts) {
    std::vector<PostAtCall> due;
    for (auto it = posts->begin(); it != posts->end();) {
        // Each call counts against every waiting post, so those asked for calls 1 and 2 go out on
        // successive calls, and several due together keep the order in which they were requested.
        if (--it->callsLeft == 0) {
            due.push_back(*it);
            it = posts->erase(it);
        } else {
            ++it;
        }
    }
    return due;
}

}  // namespace

void NoteSwapBuffers(HWND window) {
    if (!g_inTestMode) {
        return;
    }
    for (const PostAtCall& post : TakeDuePosts(&g_controls.postsAtSwap)) {
        PostMessageA(window, post.message, post.wParam, post.lParam);
    }
}

void NoteWaitMessage() {
    if (!g_inTestMode) {
        return;
    }
    for (const PostAtCall& post : TakeDuePosts(&g_controls.postsAtWait)) {
        PostMessageA(post.window, post.message, post.wParam, post.lParam);
    }
}

bool ForegroundWindowOverride(HWND* window) {
    if (!g_inTestMode || !g_controls.foregroundOverridden) {
        return false;
    }
    *window = g_controls.foregroundWindow;
    return true;
}

bool WglProcAddressOverride(LPCSTR name, PROC* address) {
    if (!g_inTestMode || name == nullptr) {
        return false;
    }
    const auto it = g_controls.wglProcAddresses.find(name);
    if (it == g_controls.wglProcAddresses.end()) {
        return false;
    }
    *address = reinterpret_cast<PROC>(it->second);
    return true;
}

bool HiddenFromGetProcAddress(LPCSTR name) {
    // GetProcAddress asks this after its export check, so hiding a name wins over exporting it.
    return g_inTestMode && name != nullptr && g_controls.hiddenFromGetProcAddress.count(name) != 0;
}

// Only widens the list of names GetProcAddress accepts; the symbol must still be found in the
// loaded library.
bool ExportedFromOpenGlLibraryForTest(LPCSTR name) {
    return g_inTestMode && name != nullptr && g_controls.exportedFromOpenGlLibrary.count(name) != 0;
}

void NoteWglProcAddressLookup(LPCSTR name) {
    if (g_inTestMode) {
        // A null name is logged as an empty string, which keeps the number of entries equal to the
        // number of lookups.
        g_controls.wglLookups.push_back(name != nullptr ? name : "");
    }
}

void NoteGetProcAddressLookup(LPCSTR name) {
    if (g_inTestMode) {
        g_controls.getProcAddressLookups.push_back(name != nullptr ? name : "");
    }
}

}  // namespace Platform
