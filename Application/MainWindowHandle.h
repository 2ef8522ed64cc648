// The one main window's handle, for the code that draws on it or asks about it (the game,
// the graphics device) without knowing how the shell makes it.
#pragma once

#include "Platform/Win32.h"

// The main window; none before it is created and after it is destroyed.
extern HWND g_mainWindow;
