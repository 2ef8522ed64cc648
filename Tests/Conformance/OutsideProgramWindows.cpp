// Under Wine, CreateProcessA starts a Unix program as well; the handles it gives for one
// tell nothing about its end, which the script's status file tells instead.
#include "OutsideProgram.h"

#include <windows.h>

bool StartShellScript(const std::string& scriptPath) {
    std::string commandLine = "/bin/sh " + scriptPath;
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
        return false;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

unsigned long CurrentProcessNumber() { return GetCurrentProcessId(); }
