// The game: brings the graphics device up, builds the scene, runs the main loop until
// the quit message, and tears everything down again in reverse order.
#pragma once

class Game {
public:
    // Returns true once the loop has ended and everything is released; the exit code is
    // then the quit message's code (0 window closed, 1 Esc confirmed).
    bool Run();
    int GetExitCode() const { return m_exitCode; }

private:
    int m_exitCode = 0;
};
