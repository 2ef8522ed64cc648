// The OpenGL entry points beyond 1.1 that the game calls, looked up by name at run time
// while the rendering context is current. Callable only after LoadOpenGlExtensions
// succeeded; the callers do not test them for null.
#pragma once

#include "Platform/Win32.h"

#include <string>

// The entry points in their order of loading (alphabetical, except that
// glDeleteVertexArrays comes before glDeleteShader).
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

#define DECLARE_OPENGL_EXTENSION_ENTRY_POINT(type, name) extern type name;
OPENGL_EXTENSION_ENTRY_POINTS(DECLARE_OPENGL_EXTENSION_ENTRY_POINT)
#undef DECLARE_OPENGL_EXTENSION_ENTRY_POINT

constexpr int OpenGlExtensionEntryPointCount = 29;

// Loads all entry points in order, stopping at the first that is missing. On false,
// `errorMessage` (if given) holds exactly one message; on true it is left untouched.
bool LoadOpenGlExtensions(std::string* errorMessage);
// wglGetProcAddress, then the OpenGL library's own export; null and a message naming
// the entry point when neither has it.
PROC GetOpenGlFunctionAddress(const char* name, std::string* errorMessage);
