/*
 * Brings up the window and graphics device around each test, and draws an object and reads one
 * pixel back for it. SetUp records how far it got, since GoogleTest runs TearDown even after a
 * fatal assertion there. TearDown uses those flags to undo the steps in reverse.
 */
#include "Support/GraphicsTestFixture.h"

#include "Application/MainWindow.h"
#include "Graphics/GraphicsDevice.h"
#include "Graphics/Renderable.h"

void GraphicsTest::SetUp() {
    const HINSTANCE instance = GetModuleHandleA(nullptr);
    m_classRegistered = RegisterMainWindowClass(instance) != 0;
    ASSERT_TRUE(m_classRegistered);
    g_mainWindow = CreateMainWindow(instance, SW_SHOW);
    ASSERT_NE(g_mainWindow, nullptr);
    m_graphicsUp = InitializeGraphics();
    ASSERT_TRUE(m_graphicsUp);
}

void GraphicsTest::TearDown() {
    if (m_graphicsUp) {
        ShutDownGraphics();
    }
    DestroyMainWindow();
    if (m_classRegistered) {
        UnregisterMainWindowClass(GetModuleHandleA(nullptr));
    }
}

std::array<int, 3> GraphicsTest::DrawAtOriginAndRead(Renderable& renderable, Quaternion orientation, int x, int y) {
    renderable.UpdateTransforms(Vector3{0.0f, 0.0f, 0.0f}, orientation, Vector3{0.0f, 0.0f, 10.0f}, Quaternion(),
                                4.0f / 3.0f);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    // glClear obeys the depth mask: with depth writes left off, old depth values would stay and
    // could hide the object.
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    renderable.Draw();
    std::array<unsigned char, 4> pixel{};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel.data());
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    return {pixel[0], pixel[1], pixel[2]};
}
