// Inside the platform layer only: where each service asks the test controls
// (Platform/Testing.h) whether to intervene. Outside test mode every hook is a cheap no-op.
#pragma once

#include "Platform/Testing.h"
#include "Platform/Win32.h"

namespace Platform {

// Set by Testing::Reset. Read inline so that the hooks on hot paths (the OpenGL wrappers)
// cost one flag test outside test mode.
extern bool g_inTestMode;
inline bool InTestMode() { return g_inTestMode; }

// Records a call of a failable Win32 function. Returns true when a test asked this call to
// fail; GetLastError is then already set to the requested code.
bool CallFails(const char* function);
// Sets GetLastError where a test asked every call of `function` to change it.
void NoteLastErrorChangingCall(const char* function);
// True when a test has asked some coming call of `function` to fail; nothing is recorded.
bool CallFailurePending(const char* function);

// Message boxes. In test mode records the box, takes the next scripted answer (or reports
// an unscripted box to the handler and answers with the default button) and returns true;
// outside test mode returns false and the real dialog is shown.
bool AnswerMessageBoxForTest(HWND owner, LPCSTR text, LPCSTR caption, UINT flags, int* answer);
void RecordDebugOutput(LPCSTR text);

bool KeyStateOverride(int virtualKey, SHORT* state);
bool ForegroundWindowOverride(HWND* window);
bool PerformanceFrequencyOverride(LONGLONG* ticksPerSecond);

// OpenGL. Every wrapped OpenGL call reports its name first; an error injected after it then
// waits for the next glGetError.
void NoteGlCall(const char* function);
bool TakeInjectedGlError(GLenum* code);
void NoteGlErrorCheck();
bool ShaderCompilerOverride(GLboolean* available);

void NoteGlObjectsCreated(Testing::GlObjectKind kind, GLsizei count, const GLuint* names);
void NoteGlObjectsDeleted(Testing::GlObjectKind kind, GLsizei count, const GLuint* names);

void NoteWindowCreated(HWND window);
// Called on every SwapBuffers, before it can fail, with the window of its device context.
void NoteSwapBuffers(HWND window);
// Called on every WaitMessage, before it looks at the queue.
void NoteWaitMessage();
// True when a WM_QUIT waits in the thread's queue (Messages.cpp): a message box opened
// then ends at once, in test mode as in its modal loop.
bool QuitMessagePending();

// Entry point lookups: true with the value to give when a test steers this name.
bool WglProcAddressOverride(LPCSTR name, PROC* address);
bool HiddenFromGetProcAddress(LPCSTR name);
bool ExportedFromOpenGlLibraryForTest(LPCSTR name);
void NoteWglProcAddressLookup(LPCSTR name);
void NoteGetProcAddressLookup(LPCSTR name);

}  // namespace Platform
