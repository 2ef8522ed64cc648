// The graphics device on a real OpenGL context: its default state, the clear, and the
// loaded entry points. These need no test controls and run under Windows as well.
#include "Graphics/GraphicsDevice.h"
#include "Graphics/OpenGlExtensions.h"
#include "Support/GraphicsTestFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using GraphicsDeviceContextTest = GraphicsTest;

// The values are read back from OpenGL itself, so this sees what the start-up really set. Blending
// off, back faces culled and counter-clockwise fronts are OpenGL's own defaults; the depth test,
// face culling and the depth function are not.
TEST_F(GraphicsDeviceContextTest, DefaultRenderStateAndTheClientAreasViewport) {
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    GLint value = 0;
    glGetIntegerv(GL_DEPTH_FUNC, &value);
    // OpenGL starts with GL_LESS, so this fails if the start-up leaves the depth function alone.
    EXPECT_EQ(value, GL_LEQUAL);
    glGetIntegerv(GL_CULL_FACE_MODE, &value);
    EXPECT_EQ(value, GL_BACK);
    glGetIntegerv(GL_FRONT_FACE, &value);
    EXPECT_EQ(value, GL_CCW);
    GLboolean depthWrites = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    EXPECT_EQ(depthWrites, GL_TRUE);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 0);
    EXPECT_EQ(viewport[1], 0);
    EXPECT_EQ(viewport[2], 800);
    EXPECT_EQ(viewport[3], 600);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GraphicsDeviceContextTest, ClearGivesBlackAndFarDepthEvenWithDepthWritesOff) {
    // Leave colour and depth that the clear must overwrite, then switch depth writes off
    // as an effect of the last draw may have done.
    glClearColor(1.0f, 0.5f, 0.25f, 1.0f);
    // 0.25 differs from the far depth 1.0, so a skipped depth clear shows. The clear values also
    // stay set, so ClearFrame must bring its own.
    glClearDepth(0.25);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDepthMask(GL_FALSE);

    // glClear obeys the depth mask: unless ClearFrame turns depth writes on first, the depth read
    // below is still 0.25.
    ClearFrame();

    GLfloat depth = 0.0f;
    glReadPixels(400, 300, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    EXPECT_EQ(depth, 1.0f);
    GLubyte colour[4] = {};
    glReadPixels(400, 300, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, colour);
    EXPECT_EQ(colour[0], 0);
    EXPECT_EQ(colour[1], 0);
    EXPECT_EQ(colour[2], 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Besides null, some drivers' wglGetProcAddress returns 1, 2, 3 or -1 for a function it lacks, so
// a test against null alone would pass those.
bool IsAddress(intptr_t value) {
    return !(value == 0 || value == 1 || value == 2 || value == 3 || value == -1);
}

// Brings its own semicolon, because the list macro is used without one.
#define EXPECT_ENTRY_POINT_LOADED(type, name) EXPECT_TRUE(IsAddress(reinterpret_cast<intptr_t>(name))) << #name;

TEST_F(GraphicsDeviceContextTest, EveryEntryPointIsLoadedAndAReloadLeavesTheOutStringAlone) {
    OPENGL_EXTENSION_ENTRY_POINTS(EXPECT_ENTRY_POINT_LOADED)
    std::string errorMessage = "left as it was";

    // Success must not touch the string; the pointers are checked again because the reload sets
    // them anew.
    EXPECT_TRUE(LoadOpenGlExtensions(&errorMessage));

    EXPECT_EQ(errorMessage, "left as it was");
    OPENGL_EXTENSION_ENTRY_POINTS(EXPECT_ENTRY_POINT_LOADED)
}

#undef EXPECT_ENTRY_POINT_LOADED

TEST_F(GraphicsDeviceContextTest, ShutDownReleasesAndASecondOneFindsNothing) {
    EXPECT_TRUE(ShutDownGraphics());
    EXPECT_EQ(wglGetCurrentContext(), nullptr);
    EXPECT_TRUE(ShutDownGraphics());
    const GraphicsDeviceHandles handles = GetGraphicsDeviceHandles();
    EXPECT_EQ(handles.window, nullptr);
    EXPECT_EQ(handles.deviceContext, nullptr);
    EXPECT_EQ(handles.renderingContext, nullptr);
}

}  // namespace
