// The debugger output of a native program is its standard error, written exactly as given.
//
// Windows' OutputDebugStringA cannot fail, so nothing here may end the program or change what
// the caller sees: once the reader of a pipe on standard error has gone (`Game 2>&1 | head`),
// the write's SIGPIPE is held back and taken, and the text is dropped. errno is kept.
#include "Platform/TestHooks.h"

#include <errno.h>
#include <signal.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

namespace {

// False when the write failed because no one reads the pipe any more.
bool WriteAll(const char* text, size_t length) {
    while (length > 0) {
        const ssize_t written = write(STDERR_FILENO, text, length);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return !(written < 0 && errno == EPIPE);
        }
        text += written;
        length -= static_cast<size_t>(written);
    }
    return true;
}

void WriteToStandardError(const char* text) {
    sigset_t pipeSignal;
    sigset_t previous;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
    if (!WriteAll(text, strlen(text)) && !sigismember(&previous, SIGPIPE)) {
        const timespec noWait = {0, 0};
        sigtimedwait(&pipeSignal, nullptr, &noWait);
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

}  // namespace

void OutputDebugStringA(LPCSTR text) {
    if (text == nullptr) {
        return;
    }
    const int savedErrno = errno;
    Platform::RecordDebugOutput(text);
    WriteToStandardError(text);
    errno = savedErrno;
}
