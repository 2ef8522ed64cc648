// Another program on the same X display, as the user and the window manager are to the
// program under test: a shell script with xdotool and wmctrl that types keys, activates,
// measures and closes windows. The keys are real: they go through the X server to the window
// with the focus, natively to the platform layer and under Wine to Wine's X11 driver. While
// the script runs, the test goes on (a message box's modal loop, say); while the test waits
// for it, the test's own windows keep getting their messages.
#pragma once

#include <functional>
#include <string>

class OutsideProgram {
public:
    // Starts the script at once. It may use these shell functions:
    //   window_titled TITLE      waits up to 10 s for a visible window of that whole title, prints its id
    //   activate WINDOW          gives it the focus through the window manager and waits until it has it
    //   type_into TITLE KEY...   both, then types the keys (xdotool's names: Escape, ctrl+bracketleft, y)
    explicit OutsideProgram(const std::string& script);
    ~OutsideProgram();
    OutsideProgram(const OutsideProgram&) = delete;
    OutsideProgram& operator=(const OutsideProgram&) = delete;

    // Waits up to 30 s for the script to end, handling the thread's messages meanwhile unless
    // told not to. Its exit status, or -1 when it could not start or did not end.
    int Finish(bool handleMessages = true);
    // What the script wrote to its standard output and error.
    const std::string& Output() const { return m_output; }

private:
    void RemoveFiles() const;

    std::string m_name;  // of its files in the working directory
    bool m_started = false;
    bool m_finished = false;
    int m_status = -1;
    std::string m_output;
};

// Runs a script to its end; its exit status (0 when all went well).
int RunOutside(const std::string& script, std::string* output = nullptr);
// The same while the test is busy and handles no messages, as the game is while it draws a
// frame: keys typed meanwhile wait in the queue.
int RunOutsideWhileBusy(const std::string& script, std::string* output = nullptr);

// Takes every pending message off the thread's queue and dispatches it, as a main loop does.
void HandlePendingMessages();
// Handles messages until the condition holds (true) or 10 s have passed (false).
bool HandleMessagesUntil(const std::function<bool()>& condition);

// Implemented once per build: starts "/bin/sh <scriptPath>" in the working directory without
// waiting for it, and names this process (to keep the files of parallel tests apart).
bool StartShellScript(const std::string& scriptPath);
unsigned long CurrentProcessNumber();
