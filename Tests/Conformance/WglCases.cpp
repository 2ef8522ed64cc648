// GDI and WGL as the graphics device uses them on the main window: its own device context,
// the game's pixel format, a rendering context made current and released, the later entry
// points looked up through wglGetProcAddress, and SwapBuffers, with real OpenGL underneath;
// and the refusals around them.
#include "Tests/Support/WglFixture.h"

#include <cstdlib>
#include <string>

namespace {

using Wgl = WglCase;

// The class has CS_OWNDC, as the game's: the window keeps one device context for life.
TEST_F(Wgl, WindowHasOneDeviceContextOfItsOwn) {
    EXPECT_EQ(GetDC(m_window), m_deviceContext);
    EXPECT_EQ(ReleaseDC(m_window, m_deviceContext), 1);
    EXPECT_EQ(GetDC(m_window), m_deviceContext);
}

TEST_F(Wgl, GetDCRefusesAStaleWindow) {
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(GetDC(reinterpret_cast<HWND>(0x7777)), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

TEST_F(Wgl, GamePixelFormatIsChosenAndSetOnce) {
    const PIXELFORMATDESCRIPTOR descriptor = GameDescriptor();
    const int format = ChoosePixelFormat(m_deviceContext, &descriptor);
    ASSERT_GT(format, 0);
    EXPECT_TRUE(SetPixelFormat(m_deviceContext, format, &descriptor));
    EXPECT_TRUE(SetPixelFormat(m_deviceContext, format, &descriptor)) << "the same format again is harmless";
}

// What SetPixelFormat refuses: another format once the window has one, and numbers that
// are no format at all.
struct RefusedFormat {
    const char* name;
    bool afterTheGameFormat;  // the game's format is set first; the refused one has a stencil buffer
    int format;               // otherwise the number tried
};

const RefusedFormat RefusedFormats[] = {
    {"AnotherOnceOneIsSet", true, 0},
    {"Zero", false, 0},
    {"Negative", false, -1},
    {"BeyondTheLast", false, 1000000},
};

class PixelFormatRefusal : public WglCase, public testing::WithParamInterface<RefusedFormat> {
protected:
    // The descriptor and number of the format that SetPixelFormat is to refuse.
    void PrepareRefusedFormat() {
        m_descriptor = GameDescriptor();
        m_format = GetParam().format;
        if (!GetParam().afterTheGameFormat) {
            return;
        }
        const int gameFormat = ChoosePixelFormat(m_deviceContext, &m_descriptor);
        ASSERT_GT(gameFormat, 0);
        ASSERT_TRUE(SetPixelFormat(m_deviceContext, gameFormat, &m_descriptor));
        m_descriptor.cStencilBits = 8;
        m_format = ChoosePixelFormat(m_deviceContext, &m_descriptor);
        ASSERT_GT(m_format, 0);
        ASSERT_NE(m_format, gameFormat);
    }

    PIXELFORMATDESCRIPTOR m_descriptor = {};
    int m_format = 0;
};

// The refusal and its code are two cases, since Wine refuses but sets no code
// (KnownWineDifferences.txt): the refusal still runs under Wine.
TEST_P(PixelFormatRefusal, Fails) {
    ASSERT_NO_FATAL_FAILURE(PrepareRefusedFormat());
    EXPECT_FALSE(SetPixelFormat(m_deviceContext, m_format, &m_descriptor));
}

TEST_P(PixelFormatRefusal, SetsTheInvalidPixelFormatCode) {
    ASSERT_NO_FATAL_FAILURE(PrepareRefusedFormat());
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(SetPixelFormat(m_deviceContext, m_format, &m_descriptor));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PIXEL_FORMAT));
}

INSTANTIATE_TEST_SUITE_P(RefusedFormats, PixelFormatRefusal, testing::ValuesIn(RefusedFormats),
                         [](const testing::TestParamInfo<RefusedFormat>& refused) { return refused.param.name; });

TEST_F(Wgl, NoContextWithoutAPixelFormat) {
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(wglCreateContext(m_deviceContext), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PIXEL_FORMAT));
}

// The game's format, and one with a stencil buffer: whichever format the window accepts,
// the context draws on it.
class WglFormat : public WglCase, public testing::WithParamInterface<int> {};

TEST_P(WglFormat, ContextDrawsOnTheWindowAndSwaps) {
    PIXELFORMATDESCRIPTOR descriptor = GameDescriptor();
    descriptor.cStencilBits = static_cast<BYTE>(GetParam());
    ASSERT_NO_FATAL_FAILURE(MakeContextCurrent(descriptor));
    EXPECT_EQ(wglGetCurrentContext(), m_context);
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    ASSERT_NE(version, nullptr);
    EXPECT_GE(std::atof(version), 3.0) << version << ": the game needs shaders, buffers and vertex arrays";

    GLint depthBits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    EXPECT_GE(depthBits, 16);
    GLint stencilBits = -1;
    glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
    EXPECT_GE(stencilBits, GetParam());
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

INSTANTIATE_TEST_SUITE_P(StencilBits, WglFormat, testing::Values(0, 8),
                         [](const testing::TestParamInfo<int>& bits) { return std::to_string(bits.param); });

TEST_F(Wgl, RealErrorsStillComeThrough) {
    ASSERT_NO_FATAL_FAILURE(MakeContextCurrent());
    glClear(0xFFFFFFFF);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_INVALID_VALUE));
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
