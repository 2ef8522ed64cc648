// The process entry's work and the life of the one main window.
#pragma once

#include "Application/MainWindowHandle.h"
#include "Platform/Win32.h"

// Registers the class, creates and shows the window, runs the game, then destroys the
// window and unregisters the class. Returns the process exit code: 0, 1 or -1.
int RunApplication(HINSTANCE instance, int showCommand);

ATOM RegisterMainWindowClass(HINSTANCE instance);
HWND CreateMainWindow(HINSTANCE instance, int showCommand);
bool DestroyMainWindow();
bool UnregisterMainWindowClass(HINSTANCE instance);
LRESULT CALLBACK MainWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
