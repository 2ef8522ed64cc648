// The OpenGL entry points beyond 1.1 that the game calls, looked up by name at run time
// while the rendering context is current. Callable only after LoadOpenGlExtensions
// succeeded; the callers do not test them for null.
#pragma once

#include "Platform/OpenGlExtensionEntryPoints.h"
#include "Platform/Win32.h"

#include <string>

#define DECLARE_OPENGL_EXTENSION_ENTRY_POINT(type, name) extern type name;
OPENGL_EXTENSION_ENTRY_POINTS(DECLARE_OPENGL_EXTENSION_ENTRY_POINT)
#undef DECLARE_OPENGL_EXTENSION_ENTRY_POINT

// Loads all entry points in order, stopping at the first that is missing. On false,
// `errorMessage` (if given) holds exactly one message; on true it is left untouched.
bool LoadOpenGlExtensions(std::string* errorMessage);
// wglGetProcAddress, then the OpenGL library's own export; null and a message naming
// the entry point when neither has it.
PROC GetOpenGlFunctionAddress(const char* name, std::string* errorMessage);
