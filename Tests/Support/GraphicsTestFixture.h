// A test with the game's real main window and graphics device up, as Game::Run has them:
// the class registered, the 800 by 600 window shown, the context current, the entry points
// loaded. Torn down in reverse after the test.
#pragma once

#include "Math/Quaternion.h"

#include <gtest/gtest.h>

#include <array>

class Renderable;

class GraphicsTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Clears the frame to black, draws the object at the origin, turned by `orientation`, seen
    // from (0, 0, 10) as the demo scene's camera looks, and reads the pixel at (x, y) of the
    // 800 by 600 frame, counted from the bottom left as OpenGL does.
    static std::array<int, 3> DrawAtOriginAndRead(Renderable& renderable, Quaternion orientation, int x, int y);

private:
    bool m_classRegistered = false;
    bool m_graphicsUp = false;
};
