// GDI and WGL as the graphics device uses them on the main window: its own device context,
// the game's pixel format, a rendering context made current and released, the later entry
// points looked up through wglGetProcAddress, and SwapBuffers, with real OpenGL underneath.
#include "OutsideProgram.h"
#include "UserCaseFixture.h"

#include <cstdlib>

namespace {

class Wgl : public UserCase {
protected:
    void SetUp() override {
        UserCase::SetUp();
        m_window = ShowGameWindow("Conformance OpenGL window");
        ASSERT_NE(m_window, nullptr);
        m_deviceContext = GetDC(m_window);
        ASSERT_NE(m_deviceContext, nullptr);
    }

    void TearDown() override {
        if (m_context != nullptr) {
            wglMakeCurrent(nullptr, nullptr);
            wglDeleteContext(m_context);
        }
        if (IsWindow(m_window)) {
            ReleaseDC(m_window, m_deviceContext);
        }
        UserCase::TearDown();
    }

    // The graphics device's start-up: the game's pixel format, a context, made current.
    void MakeContextCurrent() {
        const PIXELFORMATDESCRIPTOR descriptor = GameDescriptor();
        const int format = ChoosePixelFormat(m_deviceContext, &descriptor);
        ASSERT_GT(format, 0);
        ASSERT_TRUE(SetPixelFormat(m_deviceContext, format, &descriptor));
        m_context = wglCreateContext(m_deviceContext);
        ASSERT_NE(m_context, nullptr);
        ASSERT_TRUE(wglMakeCurrent(m_deviceContext, m_context));
    }

    HWND m_window = nullptr;
    HDC m_deviceContext = nullptr;
    HGLRC m_context = nullptr;
};

// The class has CS_OWNDC, as the game's: the window keeps one device context for life.
TEST_F(Wgl, WindowHasOneDeviceContextOfItsOwn) {
    EXPECT_EQ(GetDC(m_window), m_deviceContext);
    EXPECT_EQ(ReleaseDC(m_window, m_deviceContext), 1);
    EXPECT_EQ(GetDC(m_window), m_deviceContext);
}

TEST_F(Wgl, GamePixelFormatIsChosenAndSetOnce) {
    const PIXELFORMATDESCRIPTOR descriptor = GameDescriptor();
    const int format = ChoosePixelFormat(m_deviceContext, &descriptor);
    ASSERT_GT(format, 0);
    EXPECT_TRUE(SetPixelFormat(m_deviceContext, format, &descriptor));
    EXPECT_TRUE(SetPixelFormat(m_deviceContext, format, &descriptor)) << "the same format again is harmless";
}

TEST_F(Wgl, NoContextWithoutAPixelFormat) {
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(wglCreateContext(m_deviceContext), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PIXEL_FORMAT));
}

TEST_F(Wgl, ContextDrawsOnTheWindowAndSwaps) {
    ASSERT_NO_FATAL_FAILURE(MakeContextCurrent());
    EXPECT_EQ(wglGetCurrentContext(), m_context);
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    ASSERT_NE(version, nullptr);
    EXPECT_GE(std::atof(version), 3.0) << version << ": the game needs shaders, buffers and vertex arrays";

    GLint depthBits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    EXPECT_GE(depthBits, 16);
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    unsigned char pixel[4] = {};
    glReadPixels(10, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(pixel[0], 255);
    EXPECT_EQ(pixel[1], 0);
    EXPECT_EQ(pixel[2], 0);
    EXPECT_TRUE(SwapBuffers(m_deviceContext));
}

// The shut-down: unset, delete, and a second delete fails.
TEST_F(Wgl, ContextIsUnsetAndDeletedOnce) {
    ASSERT_NO_FATAL_FAILURE(MakeContextCurrent());
    EXPECT_TRUE(wglMakeCurrent(m_deviceContext, nullptr));
    EXPECT_EQ(wglGetCurrentContext(), nullptr);
    EXPECT_TRUE(wglDeleteContext(m_context));
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(wglDeleteContext(m_context));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    m_context = nullptr;
}

TEST_F(Wgl, LaterEntryPointsAreFoundWithACurrentContextOnly) {
    EXPECT_EQ(wglGetProcAddress("glGenBuffers"), nullptr) << "no context is current";
    ASSERT_NO_FATAL_FAILURE(MakeContextCurrent());
    for (const char* name : {"glGenBuffers", "glGenVertexArrays", "glCreateShader", "glUniformMatrix4fv"}) {
        EXPECT_NE(wglGetProcAddress(name), nullptr) << name;
    }
    EXPECT_EQ(wglGetProcAddress("glNoSuchEntryPoint"), nullptr);
}

// When the user closes the window, the graphics device shuts down after it is gone: the
// context is still current and can be unset and deleted; the device context went with it.
TEST_F(Wgl, ContextOutlivesItsWindow) {
    ASSERT_NO_FATAL_FAILURE(MakeContextCurrent());
    ASSERT_TRUE(DestroyWindow(m_window));
    EXPECT_EQ(wglGetCurrentContext(), m_context);
    EXPECT_EQ(ReleaseDC(m_window, m_deviceContext), 0);
    EXPECT_TRUE(wglMakeCurrent(m_deviceContext, nullptr));
    EXPECT_TRUE(wglDeleteContext(m_context));
    m_context = nullptr;
}

}  // namespace
