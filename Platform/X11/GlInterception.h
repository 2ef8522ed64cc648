// The layer's own wrappers of the OpenGL entry points that the game looks up by name, so that
// the test controls can see each call and the objects it creates and deletes.
#pragma once

#include "Platform/Win32.h"

namespace Platform {
namespace X11 {

// For a name the layer wraps: binds the wrapper to `real` (when not null) and returns the
// wrapper. For any other name: returns `real` unchanged. Null stays null.
PROC WrapGlEntryPoint(const char* name, PROC real);

}  // namespace X11
}  // namespace Platform
