/*
 * Runs shell scripts beside the test process and learns of their end by polling for files. The
 * constructor writes the script, wrapped with helper functions, to a file named after this process
 * and a counter, and starts it through StartShellScript. Finish waits for the status file, takes
 * in the exit status and the output, and removes the files; Output is empty until then. The
 * destructor calls Finish too, so destroying a running program can block up to the time limit.
 */
#include "OutsideProgram.h"

#include "Platform/Win32.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

// Both polling loops make 100 tries 0.1 s apart, which is about 10 s. In activate the result of
// xdotool is ignored, because the loop after it decides by asking who has the focus. In type_into,
// shift drops the title so that "$@" holds just the keys.
constexpr const char* ShellFunctions = R"sh(
window_titled() {
    i=0
    while [ $i -lt 100 ]; do
        w=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | tail -n 1)
        [ -n "$w" ] && { echo "$w"; return 0; }
        sleep 0.1
        i=$((i + 1))
    done
    echo "no window titled \"$1\"" >&2
    return 1
}
activate() {
    timeout 10 xdotool windowactivate --sync "$1" >/dev/null 2>&1
    i=0
    while [ "$(xdotool getwindowfocus 2>/dev/null)" != "$1" ]; do
        [ $i -lt 100 ] || { echo "window $1 did not get the focus" >&2; return 1; }
        sleep 0.1
        i=$((i + 1))
    done
}
type_into() {
    w=$(window_titled "$1") && activate "$w" || return 1
    shift
    xdotool key --delay 30 "$@"
}
)sh";

// Finish's message spells this limit out as 30 s, so the two must change together.
constexpr auto FinishTimeout = std::chrono::seconds(30);

// Binary mode keeps the script's line ends as a bare \n on Windows as well, as /bin/sh needs them.
// Buffered data may fail to reach the disk until fclose, so its result counts, and the file is
// closed even after a short write.
bool WriteFile(const std::string& path, const std::string& text) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    return std::fclose(file) == 0 && written;
}

// Returns false when the file cannot be opened, leaving the text as it was. Finish relies on this
// to ask whether the status file exists yet.
bool ReadFile(const std::string& path, std::string* text) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return false;
    }
    text->clear();
    char buffer[4096];
    size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        text->append(buffer, count);
    }
    std::fclose(file);
    return true;
}

}  // namespace

void HandlePendingMessages() {
    MSG message;
    // The null window takes messages for any window of this thread, and PeekMessageA returns at
    // once when the queue is empty, so the loop never blocks.
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

bool HandleMessagesUntil(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        HandlePendingMessages();
        // Tested after the messages are handled and before the deadline, so the condition is
        // checked at least once, and once more after the last sleep.
        if (condition()) {
            return true;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

OutsideProgram::OutsideProgram(const std::string& script) {
    // The process number keeps parallel tests apart and the counter keeps programs within one
    // process apart: the second one in process 4321 is outside-4321-2.
    static int s_count = 0;
    m_name = "outside-" + std::to_string(CurrentProcessNumber()) + "-" + std::to_string(++s_count);
    // The status file appears whole, once the script has ended, so that a reader never sees
    // half of it; a Unix program started under Wine has no exit code to wait for.
    const std::string wrapper = "(\n" + std::string(ShellFunctions) + script + "\n) >" + m_name +
                                ".out 2>&1\necho $? >" + m_name + ".part\nmv " + m_name + ".part " + m_name +
                                ".status\n";
    // The parentheses in the wrapper run the script in a subshell, so an exit in it ends just that
    // subshell and its status is still written. If writing or starting fails, Finish returns -1
    // without waiting.
    m_started = WriteFile(m_name + ".sh", wrapper) && StartShellScript(m_name + ".sh");
}

OutsideProgram::~OutsideProgram() { Finish(); }

int OutsideProgram::Finish(bool handleMessages) {
    if (!m_started || m_finished) {
        return m_status;
    }
    // Set before the wait, so that a later call, the destructor's included, returns the stored
    // status and does not wait again, even after a timeout.
    m_finished = true;
    const auto deadline = std::chrono::steady_clock::now() + FinishTimeout;
    std::string status;
    while (!ReadFile(m_name + ".status", &status)) {
        if (std::chrono::steady_clock::now() > deadline) {
            ReadFile(m_name + ".out", &m_output);
            m_output = "the outside program did not end within 30 s; its output so far:\n" + m_output;
            RemoveFiles();
            return m_status;
        }
        if (handleMessages) {
            HandlePendingMessages();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // atoi stops at the newline that echo writes, so "3\n" gives 3. The output is complete by now,
    // because the wrapper writes the status after the subshell has ended.
    m_status = std::atoi(status.c_str());
    ReadFile(m_name + ".out", &m_output);
    RemoveFiles();
    return m_status;
}

void OutsideProgram::RemoveFiles() const {
    for (const char* suffix : {".sh", ".out", ".status"}) {
        std::remove((m_name + suffix).c_str());
    }
}

namespace {

int Run(const std::string& script, bool handleMessages, std::string* output) {
    OutsideProgram program(script);
    const int status = program.Finish(handleMessages);
    // The output is handed over whatever the status is, so that a failing test can print it.
    if (output != nullptr) {
        *output = program.Output();
    }
    return status;
}

}  // namespace

int RunOutside(const std::string& script, std::string* output) { return Run(script, true, output); }

int RunOutsideWhileBusy(const std::string& script, std::string* output) { return Run(script, false, output); }
