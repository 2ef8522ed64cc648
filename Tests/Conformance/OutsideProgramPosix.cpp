// The native build starts the outside program as any POSIX program would.
#include "OutsideProgram.h"

#include <signal.h>
#include <spawn.h>
#include <unistd.h>

extern char** environ;

bool StartShellScript(const std::string& scriptPath) {
    // The script's end is seen by its status file, so nobody waits for the child.
    signal(SIGCHLD, SIG_IGN);
    std::string path = scriptPath;
    char shell[] = "/bin/sh";
    char* arguments[] = {shell, &path[0], nullptr};
    pid_t child = 0;
    return posix_spawn(&child, shell, nullptr, nullptr, arguments, environ) == 0;
}

unsigned long CurrentProcessNumber() { return static_cast<unsigned long>(getpid()); }
