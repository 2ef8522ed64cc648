// The native program starts where a Windows program starts: at WinMain.
#include "Platform/Win32.h"

int main() {
    char commandLine[] = "";
    return WinMain(GetModuleHandleA(nullptr), nullptr, commandLine, SW_SHOWDEFAULT);
}
