// The game: brings the graphics device up, builds the scene, runs the main loop until
// the quit message, and tears everything down again in reverse order.
#pragma once

struct DemoScene;

// One frame of the main loop: the timer sample, the scene update, every object's transforms,
// the clear, every draw and the present. Game::Run calls it for each frame it draws.
void RunFrame(DemoScene& scene);

class Game {
public:
    // Returns true once the loop has ended and everything is released; the exit code is
    // then the quit message's code (0 window closed, 1 Esc confirmed).
    bool Run();
    int GetExitCode() const { return m_exitCode; }

private:
    int m_exitCode = 0;
};
