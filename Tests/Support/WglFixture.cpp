/*
 * Gives each case a shown window with its device context and, on request, an OpenGL context made
 * current on it. MakeContextCurrent relies on the device context that SetUp obtained. TearDown
 * looks at the handles to decide what is left to release, so a case may stop early.
 */
#include "Tests/Support/WglFixture.h"

namespace {

const char* const WindowClassName = "WGL Case Class";

void HandlePendingMessages() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

}  // namespace

void WglCase::SetUp() {
    WNDCLASSEXA windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = CS_OWNDC;
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.lpszClassName = WindowClassName;
    ASSERT_NE(RegisterClassExA(&windowClass), 0);
    m_window = CreateWindowExA(WS_EX_OVERLAPPEDWINDOW, WindowClassName, "WGL case",
                               WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                               CW_USEDEFAULT, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(m_window, nullptr);
    ShowWindow(m_window, SW_SHOWDEFAULT);
    HandlePendingMessages();
    m_deviceContext = GetDC(m_window);
    ASSERT_NE(m_deviceContext, nullptr);
}

void WglCase::TearDown() {
    if (m_context != nullptr) {
        wglMakeCurrent(nullptr, nullptr);
        wglDeleteContext(m_context);
    }
    if (IsWindow(m_window)) {
        ReleaseDC(m_window, m_deviceContext);
        DestroyWindow(m_window);
    }
    HandlePendingMessages();
    // Comes after the window is destroyed: Windows refuses to unregister a class that still has
    // windows, and the next SetUp could then not register the name.
    UnregisterClassA(WindowClassName, GetModuleHandleA(nullptr));
}

void WglCase::MakeContextCurrent(const PIXELFORMATDESCRIPTOR& descriptor) {
    const int format = ChoosePixelFormat(m_deviceContext, &descriptor);
    ASSERT_GT(format, 0);
    ASSERT_TRUE(SetPixelFormat(m_deviceContext, format, &descriptor));
    // Needs the pixel format set first. The handle is stored before it is made current, so
    // TearDown deletes it even if that last step fails.
    m_context = wglCreateContext(m_deviceContext);
    ASSERT_NE(m_context, nullptr);
    ASSERT_TRUE(wglMakeCurrent(m_deviceContext, m_context));
}
