// The shaders as the game's OpenGL will see them: both files of an effect compiled as
// desktop GLSL (each with its own #version) and linked with glslang, and the linked
// program's active uniforms, to check materials and the transforms against before the game
// runs.
#pragma once

#include <string>
#include <vector>

struct ShaderUniform {
    std::string name;  // an array by its own name, without "[0]"
    int glType;        // GL_FLOAT_VEC4 and the like
};

// Problems name the shader file; the compiler's log follows, indented.
bool LinkShaderFiles(const std::string& vertexShaderPath, const std::string& fragmentShaderPath,
                     std::vector<ShaderUniform>& activeUniforms, std::string& error);

// The three matrices that the game sets for every draw: "" when each is an active mat4,
// else what is wrong.
std::string FindTransformProblem(const std::vector<ShaderUniform>& activeUniforms);

// A material's uniform of `valueCount` floats: "" when an active uniform of that name, of the
// MaterialUniformType of that value count, takes it, else what is wrong.
std::string FindMaterialUniformProblem(const std::vector<ShaderUniform>& activeUniforms, const std::string& name,
                                       unsigned valueCount);
