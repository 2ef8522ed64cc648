// A test with the game's real main window and graphics device up, as Game::Run has them:
// the class registered, the 800 by 600 window shown, the context current, the entry points
// loaded. Torn down in reverse after the test.
#pragma once

#include <gtest/gtest.h>

class GraphicsTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

private:
    bool m_classRegistered = false;
    bool m_graphicsUp = false;
};
