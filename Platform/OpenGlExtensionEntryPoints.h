// The OpenGL entry points beyond 1.1 that the game looks up by name at run time, each with
// its function pointer type. The one list: the game's loader (Graphics/OpenGlExtensions)
// declares, defines and loads a pointer for each, and the layer on Linux
// (Platform/X11/GlInterception.cpp) wraps each, so the two cannot drift apart.
#pragma once

#include "Platform/Win32.h"

// In their order of loading (alphabetical, except that glDeleteVertexArrays comes before
// glDeleteShader), which is also the order in which a missing one is found.
#define OPENGL_EXTENSION_ENTRY_POINTS(X)                              \
    X(PFNGLACTIVETEXTUREPROC, glActiveTexture)                         \
    X(PFNGLATTACHSHADERPROC, glAttachShader)                           \
    X(PFNGLBINDBUFFERPROC, glBindBuffer)                               \
    X(PFNGLBINDVERTEXARRAYPROC, glBindVertexArray)                     \
    X(PFNGLBUFFERDATAPROC, glBufferData)                               \
    X(PFNGLCOMPILESHADERPROC, glCompileShader)                         \
    X(PFNGLCREATEPROGRAMPROC, glCreateProgram)                         \
    X(PFNGLCREATESHADERPROC, glCreateShader)                           \
    X(PFNGLDELETEBUFFERSPROC, glDeleteBuffers)                         \
    X(PFNGLDELETEPROGRAMPROC, glDeleteProgram)                         \
    X(PFNGLDELETEVERTEXARRAYSPROC, glDeleteVertexArrays)               \
    X(PFNGLDELETESHADERPROC, glDeleteShader)                           \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, glEnableVertexAttribArray)     \
    X(PFNGLGENBUFFERSPROC, glGenBuffers)                               \
    X(PFNGLGENVERTEXARRAYSPROC, glGenVertexArrays)                     \
    X(PFNGLGETPROGRAMINFOLOGPROC, glGetProgramInfoLog)                 \
    X(PFNGLGETPROGRAMIVPROC, glGetProgramiv)                           \
    X(PFNGLGETSHADERINFOLOGPROC, glGetShaderInfoLog)                   \
    X(PFNGLGETSHADERIVPROC, glGetShaderiv)                             \
    X(PFNGLGETUNIFORMLOCATIONPROC, glGetUniformLocation)               \
    X(PFNGLLINKPROGRAMPROC, glLinkProgram)                             \
    X(PFNGLSHADERSOURCEPROC, glShaderSource)                           \
    X(PFNGLUNIFORM1FVPROC, glUniform1fv)                               \
    X(PFNGLUNIFORM2FVPROC, glUniform2fv)                               \
    X(PFNGLUNIFORM3FVPROC, glUniform3fv)                               \
    X(PFNGLUNIFORM4FVPROC, glUniform4fv)                               \
    X(PFNGLUNIFORMMATRIX4FVPROC, glUniformMatrix4fv)                   \
    X(PFNGLUSEPROGRAMPROC, glUseProgram)                               \
    X(PFNGLVERTEXATTRIBPOINTERPROC, glVertexAttribPointer)

#define COUNT_OPENGL_EXTENSION_ENTRY_POINT(type, name) +1
constexpr int OpenGlExtensionEntryPointCount = 0 OPENGL_EXTENSION_ENTRY_POINTS(COUNT_OPENGL_EXTENSION_ENTRY_POINT);
#undef COUNT_OPENGL_EXTENSION_ENTRY_POINT
