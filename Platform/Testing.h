// Test controls of the platform layer for non-Windows hosts. Only tests include this.
//
// They let a test make a named Win32, GDI or WGL call fail with a chosen error code,
// make an OpenGL call leave an error for the next glGetError, steer the lookups of
// OpenGL entry points, script message boxes and read back everything that was shown,
// set the state of keys, and count the OpenGL objects that are alive.
// Real X11, GLX and Mesa stay underneath; the controls only intervene where asked.
#pragma once

#include "Platform/Win32.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Testing {

// Puts the layer into test mode and clears every control and record but the
// unscripted-box handler. In test mode a message box that was not scripted is recorded,
// reported to that handler (which a test's main sets to fail the test), answered with its
// default button, and never shown; outside test mode boxes are real dialogs.
void Reset();

// Win32, GDI and WGL failures. `function` is the exact Win32 name ("GetDC",
// "wglMakeCurrent", "QueryPerformanceCounter", ...). The call fails as Windows documents
// its failure (its failure result, GetLastError = errorCode) and does nothing else; only a
// failed CloseHandle still closes the file, since nothing is usable after it on Windows either.
// "fread" makes a data file's read come up short: while such a request waits, a file that
// fopen_s opens for reading counts the read that reaches its end as the call of "fread", and
// when the request comes due it delivers one byte less than the file holds (seeking and the
// size still show the whole file). An empty file cannot come up short.
// "ShortReadFile" does the same to ReadFile: the ReadFile that reaches the end of its file
// counts as its call, and when due it stops one byte before that end and succeeds.
void FailNextCall(const char* function, DWORD errorCode);
// Fails only the n-th call of `function` from now on (1 = the next one).
void FailCall(const char* function, int nth, DWORD errorCode);
// Until Reset, every call of `function` sets GetLastError to `errorCode` as it begins, and
// then does its work as usual: a Windows call that succeeds may leave any last error, and
// PeekMessageA on Windows runs the thread's hooks and the messages sent to it, which may set
// one. So a report that reads the last error after such a call shows this code instead of
// its failure's. Only PeekMessageA asks for it.
void ChangeLastErrorInEveryCall(const char* function, DWORD errorCode);
// Every call of a failable function that was made since Reset, in order ("GetDC", ...).
const std::vector<std::string>& FailableCallsMade();

// QueryPerformanceFrequency succeeds but reports this frequency (0 included) until Reset.
void SetPerformanceFrequency(LONGLONG ticksPerSecond);

// OpenGL entry point lookups.
// wglGetProcAddress gives `value` for `name` (0, 1, 2, 3 and -1 are the "not found" values
// that Windows drivers give; 0 also sets GetLastError to ERROR_PROC_NOT_FOUND).
void SetWglProcAddress(const char* name, intptr_t value);
// GetProcAddress on the OpenGL library does not find `name`.
void HideFromGetProcAddress(const char* name);
// GetProcAddress on the OpenGL library finds `name` although it is no OpenGL 1.1 function, as
// in a library that exports more than Windows' opengl32 does.
void ExportFromOpenGlLibrary(const char* name);
// Names passed to wglGetProcAddress and GetProcAddress since Reset, in order.
const std::vector<std::string>& WglProcAddressLookups();
const std::vector<std::string>& GetProcAddressLookups();

// OpenGL errors: after the next call of the named OpenGL function ("glBufferData",
// "glClear", "glDeleteShader", ...), the next glGetError returns `code` instead of
// reading the real error queue. Several injections queue up in order.
void InjectGlErrorAfter(const char* glFunction, GLenum code);
// Fails the n-th call of the named OpenGL function from now on in the same way.
void InjectGlErrorAfterCall(const char* glFunction, int nth, GLenum code);
// glGetBooleanv(GL_SHADER_COMPILER) answers GL_FALSE until Reset.
void SetShaderCompilerAvailable(bool available);
// The wrapped OpenGL functions called since Reset (the later entry points that the game
// loads, glClear and glGetBooleanv), in order.
const std::vector<std::string>& GlCallsMade();
// For every glGetError since Reset, in order: how many entries GlCallsMade held when it was
// called. A call is followed by an error check when an entry equals its position plus one.
const std::vector<size_t>& GlErrorChecksMade();

// Live OpenGL objects: created and not yet deleted, counted per kind. Deleting a name
// that is not alive (twice, or never created) is counted as a bad deletion.
enum class GlObjectKind { VertexArray, Buffer, Shader, Program };
int LiveGlObjects(GlObjectKind kind);
int LiveGlObjects();  // all kinds together
int BadGlDeletions();
int GlObjectsCreated(GlObjectKind kind);

// Message boxes: answers are taken in order by the boxes that follow.
void ScriptMessageBoxAnswer(int answer);  // IDOK, IDYES or IDNO
// A box opened while a WM_QUIT is pending ends at once, as every Windows modal loop does:
// it takes no scripted answer, answers IDOK and is recorded as ended by the quit.
struct MessageBoxRecord {
    HWND owner;
    std::string text;
    bool hasCaption;      // false when the caller passed no caption
    std::string caption;  // as given, or empty
    UINT flags;
    int answer;
    bool endedByPendingQuit;  // the user never saw it
};
const std::vector<MessageBoxRecord>& MessageBoxesShown();
// Called for a box that had no scripted answer (test mode only).
void SetUnscriptedMessageBoxHandler(void (*handler)(const MessageBoxRecord& box));

// Every string passed to OutputDebugStringA since Reset, unchanged.
const std::vector<std::string>& DebugOutput();

// Keyboard: GetAsyncKeyState(virtualKey) gives `state` until Reset, instead of the X server's key map.
void SetKeyState(int virtualKey, SHORT state);
// GetForegroundWindow gives `window` (none included) until Reset, instead of asking the X
// server where the focus is, which other programs on the display may move.
void SetForegroundWindow(HWND window);

// Windows that CreateWindowExA made since Reset, in order, whether or not they still exist.
const std::vector<HWND>& WindowsCreated();

// Posts the message to the window of the device context when the n-th SwapBuffers call from
// now on (1 = the next one) is made, whether or not that call then fails. Lets a test run the
// main loop for a few frames and then, say, press Esc (WM_CHAR 27). Several requests may wait.
void PostMessageAtSwapBuffers(int nth, UINT message, WPARAM wParam, LPARAM lParam);
// The same at the n-th WaitMessage call from now on, before it looks at the queue, so that
// the wait ends with that message: lets a test see a loop wait, and go on.
void PostMessageAtWaitMessage(int nth, HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Messages: the window's X events that are pending are turned into messages now, so that
// a test can post X-side input (or a close request) and see it arrive in the queue.
void PumpXEvents();
// Sends the window the window manager's close request, as a real window manager would.
void RequestCloseFromWindowManager(HWND window);

}  // namespace Testing
