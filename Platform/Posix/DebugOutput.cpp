// The debugger output of a native program is its standard error, written exactly as given.
#include "Platform/TestHooks.h"

#include <stdio.h>

void OutputDebugStringA(LPCSTR text) {
    if (text == nullptr) {
        return;
    }
    Platform::RecordDebugOutput(text);
    fputs(text, stderr);
    fflush(stderr);
}
