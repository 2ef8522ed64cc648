// Builds one linked program from a vertex and a fragment shader file, reporting every failure.
#pragma once

#include "Platform/Win32.h"

#include <cstdint>
#include <memory>
#include <string>

enum class ShaderKind { Vertex, Fragment };

// Creates the program into `programId` at once (also on failure: the caller deletes it),
// then loads, compiles and attaches both shaders and links.
bool BuildProgram(const char* vertexShaderPath, const char* fragmentShaderPath, GLuint& programId);
bool LoadAndAttachShader(ShaderKind kind, const char* path, GLuint programId);
// Reads the whole file into a NUL-terminated block of file size + 1 bytes (`size`
// includes the terminator). On failure `errorText`, if given, holds the first failure's
// message; a block that was read stays in `buffer` even when only the close failed.
bool ReadShaderFile(const char* path, std::unique_ptr<char[]>& buffer, uint32_t& size,
                    std::string* errorText);
