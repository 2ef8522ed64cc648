#include "Support/GraphicsTestFixture.h"

#include "Application/MainWindow.h"
#include "Graphics/GraphicsDevice.h"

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
