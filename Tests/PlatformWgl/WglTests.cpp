// The layer's WGL beyond what Win32 promises: the OpenGL interception with its test controls
// (recorded lookups, steered names, injected errors and failures, live object counts) and the
// layer's own answer where Windows would choose otherwise, on real Mesa under the test display.
// What holds on any Win32 is a conformance case (Tests/Conformance/WglCases.cpp).
#include "Platform/Testing.h"
#include "Tests/Support/WglFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class WglTest : public WglCase {
protected:
    // The entry point as a typed function pointer. A miss stays null, so callers can test the
    // result. Call it with a context current, since without one the lookup finds nothing. The step
    // through void (*)() is the generic function type, which compilers accept in such casts
    // without a warning about mismatched signatures.
    template <typename Function>
    Function Lookup(const char* name) {
        return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(wglGetProcAddress(name)));
    }
};

// Windows would give the closest format; the layer offers only the screen's GLX
// configurations, and a request that none of them meets gets none.
TEST_F(WglTest, ImpossibleRequestGetsNoFormat) {
    PIXELFORMATDESCRIPTOR impossible = GameDescriptor();
    // The rest of the descriptor stays as GameDescriptor gives it, so the depth alone makes the
    // request impossible to meet.
    impossible.cDepthBits = 200;
    // Cleared first, so that the code read below can only come from the failed choice.
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(ChoosePixelFormat(m_deviceContext, &impossible), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PIXEL_FORMAT));
}

TEST_F(WglTest, EntryPointLookupsAreRecordedAndMissesSetTheCode) {
    SetLastError(ERROR_SUCCESS);
    // No context is current yet, so even a real name gives null. The same name is found once
    // MakeContextCurrent has run.
    EXPECT_EQ(wglGetProcAddress("glGenBuffers"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));

    ASSERT_NO_FATAL_FAILURE(MakeContextCurrent());
    EXPECT_NE(wglGetProcAddress("glGenBuffers"), nullptr);
    EXPECT_NE(wglGetProcAddress("glDrawArraysInstanced"), nullptr) << "a name the layer does not wrap";
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(wglGetProcAddress("glNoSuchEntryPoint"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));

    // Every lookup is listed in call order, with repeats and misses: glGenBuffers stands twice,
    // once for the lookup without a context and once for the one with it. The comparison is exact,
    // so a further recorded lookup anywhere in the test, set-up included, would break it.
    const std::vector<std::string> expected = {"glGenBuffers", "glGenBuffers", "glDrawArraysInstanced",
                                               "glNoSuchEntryPoint"};
    EXPECT_EQ(Testing::WglProcAddressLookups(), expected);
}

TEST_F(WglTest, SteeredNamesGiveTheirValues) {
    ASSERT_NO_FATAL_FAILURE(MakeContextCurrent());
    // Some Windows drivers are known to return 1, 2, 3 or -1 instead of null for a missing
    // function. A steered name hands such a value through unchanged, so code that checks for them
    // can be tested.
    for (intptr_t value : {intptr_t{1}, intptr_t{2}, intptr_t{3}, intptr_t{-1}}) {
        Testing::SetWglProcAddress("glBufferData", value);
        EXPECT_EQ(reinterpret_cast<intptr_t>(wglGetProcAddress("glBufferData")), value);
    }
    // Zero is a steered value too, not a return to the real lookup: the name now behaves as a
    // miss, with null and the error code.
    Testing::SetWglProcAddress("glBufferData", 0);
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(wglGetProcAddress("glBufferData"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
    EXPECT_NE(wglGetProcAddress("glBindBuffer"), nullptr) << "other names are not steered";
}

TEST_F(WglTest, InjectedErrorArrivesAtTheNextGlGetErrorAfterTheNamedCallOnly) {
    ASSERT_NO_FATAL_FAILURE(MakeContextCurrent());
    const auto genBuffers = Lookup<PFNGLGENBUFFERSPROC>("glGenBuffers");
    const auto deleteBuffers = Lookup<PFNGLDELETEBUFFERSPROC>("glDeleteBuffers");
    ASSERT_NE(genBuffers, nullptr);
    ASSERT_NE(deleteBuffers, nullptr);
    // An error left over from the set-up would be read in place of the injected one, so the test
    // starts from none.
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // The injection waits for its named call. The glClear in between neither receives it nor uses
    // it up.
    Testing::InjectGlErrorAfter("glGenBuffers", GL_OUT_OF_MEMORY);
    GLuint buffer = 0;
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "another call leaves no error";
    genBuffers(1, &buffer);
    EXPECT_NE(buffer, 0u) << "the real call still ran";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_OUT_OF_MEMORY));
    // Reading the error clears it, so the injected one is seen once.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    deleteBuffers(1, &buffer);

    // The count starts here, not at the start of the test: the glClear made earlier does not
    // count. The first glClear below is call 1 and leaves no error, the second is call 2 and does.
    Testing::InjectGlErrorAfterCall("glClear", 2, GL_INVALID_OPERATION);
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_INVALID_OPERATION));

    // The calls from both halves of the test in order, whether they had an error injected or not.
    // The glGetError calls between them do not appear.
    const std::vector<std::string> expected = {"glClear", "glGenBuffers", "glDeleteBuffers", "glClear", "glClear"};
    EXPECT_EQ(Testing::GlCallsMade(), expected);
}

TEST_F(WglTest, ShaderCompilerCanBeReportedMissing) {
    ASSERT_NO_FATAL_FAILURE(MakeContextCurrent());
    // Starts as the opposite of what is expected, so the query must really write it. The second
    // query likewise has to turn GL_TRUE back to GL_FALSE.
    GLboolean available = GL_FALSE;
    glGetBooleanv(GL_SHADER_COMPILER, &available);
    EXPECT_EQ(available, GL_TRUE);
    Testing::SetShaderCompilerAvailable(false);
    glGetBooleanv(GL_SHADER_COMPILER, &available);
    EXPECT_EQ(available, GL_FALSE);
    GLboolean depthWrites = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    EXPECT_EQ(depthWrites, GL_TRUE) << "other queries are answered by OpenGL";
}

TEST_F(WglTest, LiveObjectsAreCountedPerKindAndBadDeletionsNoted) {
    ASSERT_NO_FATAL_FAILURE(MakeContextCurrent());
    const auto genBuffers = Lookup<PFNGLGENBUFFERSPROC>("glGenBuffers");
    const auto deleteBuffers = Lookup<PFNGLDELETEBUFFERSPROC>("glDeleteBuffers");
    const auto genVertexArrays = Lookup<PFNGLGENVERTEXARRAYSPROC>("glGenVertexArrays");
    const auto deleteVertexArrays = Lookup<PFNGLDELETEVERTEXARRAYSPROC>("glDeleteVertexArrays");
    const auto createShader = Lookup<PFNGLCREATESHADERPROC>("glCreateShader");
    const auto deleteShader = Lookup<PFNGLDELETESHADERPROC>("glDeleteShader");
    const auto createProgram = Lookup<PFNGLCREATEPROGRAMPROC>("glCreateProgram");
    const auto deleteProgram = Lookup<PFNGLDELETEPROGRAMPROC>("glDeleteProgram");
    using Kind = Testing::GlObjectKind;

    GLuint buffers[2] = {};
    GLuint vertexArray = 0;
    genBuffers(2, buffers);
    genVertexArrays(1, &vertexArray);
    const GLuint shader = createShader(GL_VERTEX_SHADER);
    const GLuint program = createProgram();
    // Two buffers, one vertex array, one shader and one program: the call without a kind gives the
    // sum, 2 + 1 + 1 + 1 = 5.
    EXPECT_EQ(Testing::LiveGlObjects(Kind::Buffer), 2);
    EXPECT_EQ(Testing::LiveGlObjects(Kind::VertexArray), 1);
    EXPECT_EQ(Testing::LiveGlObjects(Kind::Shader), 1);
    EXPECT_EQ(Testing::LiveGlObjects(Kind::Program), 1);
    EXPECT_EQ(Testing::LiveGlObjects(), 5);

    deleteBuffers(2, buffers);
    deleteVertexArrays(1, &vertexArray);
    deleteShader(shader);
    deleteProgram(program);
    EXPECT_EQ(Testing::LiveGlObjects(), 0);
    EXPECT_EQ(Testing::BadGlDeletions(), 0);

    // OpenGL ignores name 0 when it is deleted, so neither call may count as a bad deletion.
    const GLuint none = 0;
    deleteBuffers(1, &none);
    deleteProgram(0);
    EXPECT_EQ(Testing::BadGlDeletions(), 0) << "deleting name 0 does nothing";
    // Both names were deleted above. Each second deletion counts as bad, which makes 2.
    deleteBuffers(1, &buffers[0]);
    deleteShader(shader);
    EXPECT_EQ(Testing::BadGlDeletions(), 2);
    // The created counts are running totals that deletion does not lower: still 2 buffers, though
    // none is alive.
    EXPECT_EQ(Testing::GlObjectsCreated(Kind::Buffer), 2);
    EXPECT_EQ(Testing::GlObjectsCreated(Kind::Program), 1);
}

// Walks through the set-up in the order WGL needs: format chosen, format set, context created,
// context made current. Each step fails once by injection and then succeeds for real, so the next
// step has something to work on.
TEST_F(WglTest, InjectedFailuresGiveTheFailureResultAndCode) {
    const PIXELFORMATDESCRIPTOR descriptor = GameDescriptor();
    Testing::FailNextCall("GetDC", ERROR_DC_NOT_FOUND);
    EXPECT_EQ(GetDC(m_window), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DC_NOT_FOUND));
    Testing::FailNextCall("ChoosePixelFormat", ERROR_INVALID_PARAMETER);
    EXPECT_EQ(ChoosePixelFormat(m_deviceContext, &descriptor), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // An injected failure covers one call only, so this one gives a real format.
    const int format = ChoosePixelFormat(m_deviceContext, &descriptor);
    Testing::FailNextCall("SetPixelFormat", ERROR_INVALID_PIXEL_FORMAT);
    EXPECT_FALSE(SetPixelFormat(m_deviceContext, format, &descriptor));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PIXEL_FORMAT));
    ASSERT_TRUE(SetPixelFormat(m_deviceContext, format, &descriptor));
    Testing::FailNextCall("wglCreateContext", ERROR_NOT_ENOUGH_MEMORY);
    EXPECT_EQ(wglCreateContext(m_deviceContext), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
    m_context = wglCreateContext(m_deviceContext);
    ASSERT_NE(m_context, nullptr);
    Testing::FailNextCall("wglMakeCurrent", ERROR_INVALID_HANDLE);
    EXPECT_FALSE(wglMakeCurrent(m_deviceContext, m_context));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    // The failed call must not have made the context current.
    EXPECT_EQ(wglGetCurrentContext(), nullptr);
    ASSERT_TRUE(wglMakeCurrent(m_deviceContext, m_context));
    // Each code is cleared first, so that only the failed call can have set it.
    SetLastError(ERROR_SUCCESS);
    // With the context now current this name would be found, so the null comes from the injection.
    Testing::FailNextCall("wglGetProcAddress", ERROR_PROC_NOT_FOUND);
    EXPECT_EQ(wglGetProcAddress("glGenBuffers"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
    SetLastError(ERROR_SUCCESS);
    Testing::FailNextCall("SwapBuffers", ERROR_INVALID_HANDLE);
    EXPECT_FALSE(SwapBuffers(m_deviceContext));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    SetLastError(ERROR_SUCCESS);
    Testing::FailNextCall("ReleaseDC", ERROR_DC_NOT_FOUND);
    // ReleaseDC reports failure as 0, not through a BOOL.
    EXPECT_EQ(ReleaseDC(m_window, m_deviceContext), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DC_NOT_FOUND));
    SetLastError(ERROR_SUCCESS);
    Testing::FailNextCall("wglDeleteContext", ERROR_INVALID_HANDLE);
    EXPECT_FALSE(wglDeleteContext(m_context));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(wglGetCurrentContext(), m_context) << "the failed delete did nothing";
}

// The objects of a context whose window is gone can still be deleted, and count as deleted.
TEST_F(WglTest, ObjectsOutliveTheWindowUntilDeleted) {
    ASSERT_NO_FATAL_FAILURE(MakeContextCurrent());
    // Both entry points are fetched while the window still exists; only the deletion itself runs
    // after it has gone.
    const auto genBuffers = Lookup<PFNGLGENBUFFERSPROC>("glGenBuffers");
    const auto deleteBuffers = Lookup<PFNGLDELETEBUFFERSPROC>("glDeleteBuffers");
    GLuint buffer = 0;
    genBuffers(1, &buffer);
    ASSERT_TRUE(DestroyWindow(m_window));
    deleteBuffers(1, &buffer);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(Testing::LiveGlObjects(), 0);
}

}  // namespace
