// The least that Game.exe's start-up must do on Windows: a window whose client area is 800 by
// 600, a WGL context of the game's pixel format (the same descriptor), shown, cleared once and
// presented once. The start-up benchmark times it under Wine to the line "presented", as it
// times the game's Windows build.
#include <windows.h>
#include <GL/gl.h>

#include <cstdio>

int main() {
    const HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSEXA windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_OWNDC;
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = "BareWindowClass";
    if (RegisterClassExA(&windowClass) == 0) {
        std::fprintf(stderr, "no window class\n");
        return 1;
    }
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    RECT frame = {0, 0, 800, 600};
    AdjustWindowRect(&frame, style, FALSE);
    const HWND window = CreateWindowExA(0, "BareWindowClass", "Bare window and context", style, CW_USEDEFAULT,
                                        CW_USEDEFAULT, frame.right - frame.left, frame.bottom - frame.top, nullptr,
                                        nullptr, instance, nullptr);
    if (window == nullptr) {
        std::fprintf(stderr, "no window\n");
        return 1;
    }
    ShowWindow(window, SW_SHOWNORMAL);

    const HDC deviceContext = GetDC(window);
    PIXELFORMATDESCRIPTOR format = {};
    format.nSize = sizeof format;
    format.nVersion = 1;
    format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    format.iPixelType = PFD_TYPE_RGBA;
    format.cColorBits = 32;
    format.cDepthBits = 16;
    format.iLayerType = PFD_MAIN_PLANE;
    SetPixelFormat(deviceContext, ChoosePixelFormat(deviceContext, &format), &format);
    const HGLRC context = wglCreateContext(deviceContext);
    wglMakeCurrent(deviceContext, context);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    SwapBuffers(deviceContext);
    std::puts("presented");
    std::fflush(stdout);

    wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(context);
    ReleaseDC(window, deviceContext);
    DestroyWindow(window);
    UnregisterClassA("BareWindowClass", instance);
    return 0;
}
