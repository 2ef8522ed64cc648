/*
 * Passes Windows' entry call to RunApplication, whose result is the exit code.
 */
#include "Application/MainWindow.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE /*previous*/, LPSTR /*commandLine*/, int showCommand) {
    return RunApplication(instance, showCommand);
}
