// The one header that the game's code includes for the operating system and OpenGL.
//
// On Windows it is the real thing: <windows.h>, <GL/gl.h> and <GL/glu.h>.
// Elsewhere it declares the subset of Win32, GDI and WGL that the game uses, implemented
// by our own layer in Platform/ over X11, GLX and POSIX, and includes the system's GL headers.
// Either way, what the game uses of OpenGL beyond 1.1 comes from our own
// Platform/OpenGlDeclarations.h, since the Windows SDK has no <GL/glext.h>.
#pragma once

#if defined(_WIN32)

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <GL/gl.h>
#include <GL/glu.h>
#include <stdio.h>

#include "Platform/OpenGlDeclarations.h"

#else  // our Win32 subset

#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>

// Mesa's gl.h declares glActiveTexture as a function, but the game holds its own
// process-wide pointer of that name (looked up at run time, as on Windows).
// GL_GLEXT_LEGACY keeps Mesa's glext.h out, as it is on Windows.
#define glActiveTexture SystemLibraryGlActiveTexture
#define GL_GLEXT_LEGACY
#include <GL/gl.h>
#include <GL/glu.h>
#undef glActiveTexture

#define WINAPI
#define CALLBACK
#ifndef APIENTRY
#define APIENTRY
#endif

#include "Platform/OpenGlDeclarations.h"

typedef int BOOL;
typedef unsigned char BYTE;
typedef unsigned short WORD;
// Fixed at 32 bits because `unsigned long` has 64 on common 64-bit Unix systems; LONG is fixed for
// the same reason. Structures such as PIXELFORMATDESCRIPTOR keep their Windows layout through
// these widths.
typedef uint32_t DWORD;
typedef unsigned int UINT;
typedef int INT;
typedef int32_t LONG;
typedef short SHORT;
typedef int64_t LONGLONG;
typedef WORD ATOM;
typedef char CHAR;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef DWORD* LPDWORD;
// The integer types from here to LRESULT are as wide as a pointer, so a message's lParam can carry
// an address, as WM_NCCREATE does. Storing one in a DWORD or int would cut off its upper half on a
// 64-bit host.
typedef uintptr_t UINT_PTR;
typedef intptr_t INT_PTR;
typedef intptr_t LONG_PTR;
typedef uintptr_t ULONG_PTR;
typedef UINT_PTR WPARAM;
typedef LONG_PTR LPARAM;
typedef LONG_PTR LRESULT;
typedef int errno_t;

typedef void* HANDLE;
typedef HANDLE HLOCAL;
// Distinct struct pointers make the compiler reject an HWND where an HDC is expected, while a
// plain HANDLE accepts either. HMODULE and HCURSOR are mere aliases, so they mix freely with
// HINSTANCE and HICON.
typedef struct HINSTANCE__* HINSTANCE;
typedef HINSTANCE HMODULE;
typedef struct HWND__* HWND;
typedef struct HDC__* HDC;
typedef struct HGLRC__* HGLRC;
typedef struct HICON__* HICON;
typedef HICON HCURSOR;
typedef struct HBRUSH__* HBRUSH;
typedef struct HMENU__* HMENU;

// Cast a looked-up address to the function's real signature before calling it; this type passes no
// arguments in C++.
typedef LONG_PTR (*FARPROC)();
typedef LONG_PTR (*PROC)();
typedef LRESULT (*WNDPROC)(HWND, UINT, WPARAM, LPARAM);

// Both views share the same eight bytes, low half first, which fits a little-endian host. A
// QuadPart of 0x100000002 reads as LowPart 2 and HighPart 1; HighPart is signed because it carries
// the sign.
typedef union _LARGE_INTEGER {
    struct {
        DWORD LowPart;
        LONG HighPart;
    } u;
    LONGLONG QuadPart;
} LARGE_INTEGER;

typedef struct tagPOINT {
    LONG x;
    LONG y;
} POINT;

// right and bottom lie just outside the area, so the width is right - left: 0 to 640 is 640
// pixels.
typedef struct tagRECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
} RECT, *LPRECT;

typedef struct tagMSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
} MSG, *LPMSG;

typedef struct tagWNDCLASSEXA {
    UINT cbSize;
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
    HICON hIconSm;
} WNDCLASSEXA;

// The field order and widths give 40 bytes without padding: 8 up to dwFlags, 20 single bytes, then
// three DWORDs. Callers put that size in nSize.
typedef struct tagPIXELFORMATDESCRIPTOR {
    WORD nSize;
    WORD nVersion;
    DWORD dwFlags;
    BYTE iPixelType;
    BYTE cColorBits;
    BYTE cRedBits;
    BYTE cRedShift;
    BYTE cGreenBits;
    BYTE cGreenShift;
    BYTE cBlueBits;
    BYTE cBlueShift;
    BYTE cAlphaBits;
    BYTE cAlphaShift;
    BYTE cAccumBits;
    BYTE cAccumRedBits;
    BYTE cAccumGreenBits;
    BYTE cAccumBlueBits;
    BYTE cAccumAlphaBits;
    BYTE cDepthBits;
    BYTE cStencilBits;
    BYTE cAuxBuffers;
    BYTE iLayerType;
    BYTE bReserved;
    DWORD dwLayerMask;
    DWORD dwVisibleMask;
    DWORD dwDamageMask;
} PIXELFORMATDESCRIPTOR;

// What WM_NCCREATE and WM_CREATE point to in their lParam.
typedef struct tagCREATESTRUCTA {
    // The last argument of CreateWindowExA arrives here, which lets a window procedure reach its
    // own object during creation.
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    // Height comes before width and y before x, the reverse of CreateWindowExA's arguments, so
    // initialise these by name.
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCSTR lpszName;
    LPCSTR lpszClass;
    DWORD dwExStyle;
} CREATESTRUCTA;

typedef struct _SECURITY_ATTRIBUTES* LPSECURITY_ATTRIBUTES;
typedef struct _OVERLAPPED* LPOVERLAPPED;

#define TRUE 1
#define FALSE 0

// Packs a 16-bit number into a pointer; the WORD cast drops higher bits, so 65537 would become 1.
// The result is no address and must not be read as a string.
#define MAKEINTRESOURCEA(id) ((LPSTR)(ULONG_PTR)(WORD)(id))
#define MAKEINTRESOURCE MAKEINTRESOURCEA
// Tells such a number from a real string: 32512 >> 16 is 0, so IDC_ARROW passes. A null pointer
// passes too.
#define IS_INTRESOURCE(p) ((((ULONG_PTR)(p)) >> 16) == 0)
#define IDC_ARROW MAKEINTRESOURCEA(32512)

// Class and window styles.
#define CS_OWNDC 0x0020
#define WS_OVERLAPPED 0x00000000L
// Covers two bits (0x00800000 and 0x00400000), so compare the masked style with the whole value; a
// nonzero test would accept either bit alone.
#define WS_CAPTION 0x00C00000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L
#define WS_VISIBLE 0x10000000L
#define WS_EX_WINDOWEDGE 0x00000100L
#define WS_EX_CLIENTEDGE 0x00000200L
#define WS_EX_OVERLAPPEDWINDOW (WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE)
// The cast gives the lowest int, -2147483648, which no sensible position or size uses.
#define CW_USEDEFAULT ((int)0x80000000)
#define COLOR_BACKGROUND 1

#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_RESTORE 9
#define SW_SHOWDEFAULT 10

// Messages.
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_CLOSE 0x0010
// Belongs to no window, so DispatchMessageA does not bring it to a window procedure; the message
// loop has to check for it itself.
#define WM_QUIT 0x0012
#define WM_NCCREATE 0x0081
#define WM_NCDESTROY 0x0082
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCHAR 0x0106
#define WM_SYSCOMMAND 0x0112
#define WM_USER 0x0400  // the first message number free for a program's own use
// Arrives in the wParam of WM_SYSCOMMAND, whose low four bits Windows uses itself: mask with
// 0xFFF0 before comparing.
#define SC_CLOSE 0xF060
#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001

// Message boxes.
#define MB_OK 0x00000000L
#define MB_YESNO 0x00000004L
#define MB_ICONERROR 0x00000010L
#define MB_ICONQUESTION 0x00000020L
// Icons are values of one four-bit field, not separate flags: 0x30 contains the bits of both 0x10
// and 0x20. Compare `type & 0xF0` with the icon wanted.
#define MB_ICONWARNING 0x00000030L
#define MB_ICONINFORMATION 0x00000040L
#define IDOK 1
#define IDYES 6
#define IDNO 7

// Virtual keys that the game reads; letters and digits are their ASCII codes.
#define VK_ESCAPE 0x1B
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_F4 0x73

// Error texts.
#define FORMAT_MESSAGE_ALLOCATE_BUFFER 0x00000100
#define FORMAT_MESSAGE_IGNORE_INSERTS 0x00000200
#define FORMAT_MESSAGE_FROM_SYSTEM 0x00001000

// The longest path that the ANSI file functions take, its terminator included.
#define MAX_PATH 260

#define ERROR_SUCCESS 0L
#define ERROR_INVALID_FUNCTION 1L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_PATH_NOT_FOUND 3L
#define ERROR_TOO_MANY_OPEN_FILES 4L
#define ERROR_ACCESS_DENIED 5L
#define ERROR_INVALID_HANDLE 6L
#define ERROR_NOT_ENOUGH_MEMORY 8L
#define ERROR_OUTOFMEMORY 14L
#define ERROR_SHARING_VIOLATION 32L
#define ERROR_HANDLE_EOF 38L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_INSUFFICIENT_BUFFER 122L
#define ERROR_MOD_NOT_FOUND 126L
#define ERROR_PROC_NOT_FOUND 127L
#define ERROR_MR_MID_NOT_FOUND 317L
#define ERROR_DEVICE_NOT_CONNECTED 1167L
#define ERROR_INVALID_WINDOW_HANDLE 1400L
#define ERROR_CANNOT_FIND_WND_CLASS 1407L
#define ERROR_CLASS_ALREADY_EXISTS 1410L
#define ERROR_CLASS_DOES_NOT_EXIST 1411L
#define ERROR_CLASS_HAS_WINDOWS 1412L
#define ERROR_DC_NOT_FOUND 1425L
#define ERROR_RESOURCE_NAME_NOT_FOUND 1814L
#define ERROR_INVALID_PIXEL_FORMAT 2000L

// Files.
#define GENERIC_READ 0x80000000L
#define FILE_GENERIC_READ 0x00120089L
#define FILE_SHARE_READ 0x00000001
#define FILE_SHARE_WRITE 0x00000002
#define OPEN_EXISTING 3
#define FILE_ATTRIBUTE_NORMAL 0x00000080
// CreateFileA reports failure with this value, not with null, so a null check would miss it.
#define INVALID_HANDLE_VALUE ((HANDLE)(LONG_PTR)-1)

// Pixel formats.
#define PFD_DOUBLEBUFFER 0x00000001
#define PFD_DRAW_TO_WINDOW 0x00000004
#define PFD_SUPPORT_OPENGL 0x00000020
#define PFD_TYPE_RGBA 0
#define PFD_MAIN_PLANE 0

// Entry point that the layer's main() calls.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand);

// Windows and messages.
ATOM RegisterClassExA(const WNDCLASSEXA* windowClass);
BOOL UnregisterClassA(LPCSTR className, HINSTANCE instance);
// WM_NCCREATE and WM_CREATE reach the window procedure before this returns, so the caller's own
// variable does not hold the handle yet.
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
BOOL DestroyWindow(HWND window);
BOOL ShowWindow(HWND window, int showCommand);
BOOL GetWindowRect(HWND window, LPRECT rect);
BOOL GetClientRect(HWND window, LPRECT rect);
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
BOOL IsWindow(HWND window);
// FALSE for an unknown handle, a window without WS_VISIBLE and a mapped one; otherwise the window
// manager's WM_STATE decides.
BOOL IsIconic(HWND window);
HWND GetForegroundWindow(void);
BOOL PeekMessageA(LPMSG message, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags);
BOOL TranslateMessage(const MSG* message);
LRESULT DispatchMessageA(const MSG* message);
BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
// Without a display it returns TRUE at once, even when the queue is empty, so TRUE does not
// promise a message.
BOOL WaitMessage(void);
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
HICON LoadIconA(HINSTANCE instance, LPCSTR name);
HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name);
SHORT GetAsyncKeyState(int virtualKey);
HINSTANCE GetModuleHandleA(LPCSTR moduleName);

// Kernel services.
DWORD GetLastError(void);
void SetLastError(DWORD errorCode);
DWORD FormatMessageA(DWORD flags, LPCVOID source, DWORD messageId, DWORD languageId, LPSTR buffer,
                     DWORD size, va_list* arguments);
HLOCAL LocalFree(HLOCAL memory);
void OutputDebugStringA(LPCSTR text);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);
BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
HANDLE CreateFileA(LPCSTR fileName, DWORD desiredAccess, DWORD shareMode, LPSECURITY_ATTRIBUTES security,
                   DWORD creationDisposition, DWORD flagsAndAttributes, HANDLE templateFile);
BOOL GetFileSizeEx(HANDLE file, LARGE_INTEGER* size);
// Success does not mean a full read: near the end of the file fewer bytes arrive, so compare
// `bytesRead` with `bytesToRead`.
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead, LPOVERLAPPED overlapped);
BOOL CloseHandle(HANDLE object);
HMODULE LoadLibraryA(LPCSTR fileName);
FARPROC GetProcAddress(HMODULE module, LPCSTR procName);
BOOL FreeLibrary(HMODULE module);
errno_t fopen_s(FILE** file, const char* fileName, const char* mode);
// Returns the length without the terminator on success, but the size needed including it when the
// buffer is too small: for "/tmp", 4 or 5. Zero means failure.
DWORD GetCurrentDirectoryA(DWORD bufferLength, LPSTR buffer);

// GDI and WGL.
HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC deviceContext);
int ChoosePixelFormat(HDC deviceContext, const PIXELFORMATDESCRIPTOR* descriptor);
// Must precede wglCreateContext, and a window's format can be set just once on Windows.
BOOL SetPixelFormat(HDC deviceContext, int format, const PIXELFORMATDESCRIPTOR* descriptor);
BOOL SwapBuffers(HDC deviceContext);
HGLRC wglCreateContext(HDC deviceContext);
BOOL wglDeleteContext(HGLRC context);
BOOL wglMakeCurrent(HDC deviceContext, HGLRC context);
HGLRC wglGetCurrentContext(void);
// Needs a current context, and failure may be 1, 2, 3 or -1 as well as null. OpenGL 1.1 functions
// come from GetProcAddress on the library instead.
PROC wglGetProcAddress(LPCSTR name);

#endif  // _WIN32
