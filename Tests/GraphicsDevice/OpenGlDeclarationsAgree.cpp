// Compiles only while our declarations of OpenGL beyond 1.1 agree with Mesa's glext.h, which
// <GL/gl.h> brings in here: a macro defined again with other tokens, or a typedef of another
// type, is an error (with the project's warnings as errors). Nothing in it runs.
#include <GL/gl.h>

#include "Platform/OpenGlDeclarations.h"

#ifndef GL_VERSION_4_1
#error "Mesa's glext.h was not included, so there is nothing to compare with"
#endif
