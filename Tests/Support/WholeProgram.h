// The whole program in process, as WinMain runs it, under the platform layer's test controls
// (native only): a run starts as a new process would, its record says what it showed, called
// and left behind, and whatever it left is taken away before the next run.
#pragma once

#include "Platform/Testing.h"

#include <functional>
#include <string>
#include <vector>

struct WholeProgramRun {
    int exitCode = 0;
    double seconds = 0;
    std::vector<Testing::MessageBoxRecord> boxes;
    std::vector<std::string> debugOutput;
    std::vector<std::string> failableCalls;
    std::vector<std::string> glCalls;
    std::vector<size_t> glErrorChecks;
    int liveGlObjects = 0;
    int badGlDeletions = 0;
    int swaps = 0;
    int windowsLeft = 0;
    bool contextLeftCurrent = false;
    bool classLeft = false;
};

// What the game keeps once per run (the reported OpenGL errors, the unopened data files) and
// the test controls start afresh; every box then gets its default button, as an unscripted
// box does in test mode: OK for the reports, Yes for the quit question.
void StartAsANewProcess();

// The key press that asks the game to quit, posted at the given SwapBuffers call.
void PressEscAtSwap(int swap);

// Runs RunApplication once. `arm` sets up the run's failures and keys after the controls are
// reset; the clean-up's own calls neither fail nor are recorded.
WholeProgramRun RunWholeProgram(const std::function<void()>& arm);

int Count(const std::vector<std::string>& calls, const std::string& name);
bool IsQuitQuestion(const Testing::MessageBoxRecord& box);
