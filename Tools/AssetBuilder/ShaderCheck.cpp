/*
 * Compiles the two shader files of an effect with glslang, links them and lists the uniforms left
 * active, then answers questions about that list. LinkShaderFiles has to run first, because both
 * checks look only at the list that it fills and never at the shaders. A check gives an empty
 * string when all is well, else a sentence that puts the GL type in words. Names lose a final
 * "[0]" both when the list is made and when a material's uniform is looked up, so that the two
 * meet.
 */
#include "ShaderCheck.h"

#include "Files.h"

#include "Graphics/DataFormats.h"

#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>

#include <memory>
#include <sstream>

namespace {

constexpr int GlFloatMat4 = 0x8B5C;

// The names of the GL types that a material cannot set; those it can are in
// MaterialUniformTypes.
struct GlTypeName {
    int glType;
    const char* name;
};

const GlTypeName OtherGlTypeNames[] = {
    {0x8B5A, "mat2"},  {0x8B5B, "mat3"},  {GlFloatMat4, "mat4"},  {0x1404, "int"},
    {0x8B53, "ivec2"}, {0x8B54, "ivec3"}, {0x8B55, "ivec4"},      {0x1405, "unsigned int"},
    {0x8B56, "bool"},  {0x8B5E, "sampler2D"},
};

// The types that a material can set are tried first, then the table above. A number found in
// neither is written in decimal, so 0x8B60 would read as 35680.
std::string NameGlType(int glType) {
    if (const MaterialUniformType* type = FindMaterialUniformTypeOfGlType(glType)) {
        return type->name;
    }
    for (const GlTypeName& type : OtherGlTypeNames) {
        if (type.glType == glType) {
            return type.name;
        }
    }
    return "a type of GL number " + std::to_string(glType);
}

// The pointer is into the caller's vector and holds only until that changes. Names must match
// exactly; null means that none does.
const ShaderUniform* FindUniform(const std::vector<ShaderUniform>& uniforms, const std::string& name) {
    for (const ShaderUniform& uniform : uniforms) {
        if (uniform.name == name) {
            return &uniform;
        }
    }
    return nullptr;
}

// The compiler's log, each line on a line of its own under the problem.
std::string IndentLog(const char* log) {
    std::istringstream lines(log);
    std::string indented;
    std::string line;
    while (std::getline(lines, line)) {
        // Each line kept starts with a newline, so the log begins below the message it is added
        // to; blank lines are dropped, and an empty log adds nothing.
        if (!line.empty()) {
            indented += "\n    " + line;
        }
    }
    return indented;
}

// glslang keeps its built-in tables per process; they are set up once and kept.
void StartCompilerOnce() {
    // A static local is initialised when control first reaches it, and once only, even if several
    // threads arrive together.
    static const bool started = glslang::InitializeProcess();
    (void)started;
}

std::unique_ptr<glslang::TShader> CompileShader(EShLanguage stage, const std::string& path, std::string& error) {
    std::string text;
    if (!ReadTextFile(path, text, error)) {
        return nullptr;
    }
    auto shader = std::make_unique<glslang::TShader>(stage);
    // glslang keeps these pointers and does not copy the text, so `text` must live until parse is
    // done. Without lengths, the source is taken to end at its zero byte.
    const char* source = text.c_str();
    const char* name = path.c_str();
    shader->setStringsWithLengthsAndNames(&source, nullptr, &name, 1);
    // GLSL for an OpenGL driver to compile itself: no SPIR-V client or target rules.
    shader->setEnvInput(glslang::EShSourceGlsl, stage, glslang::EShClientNone, 0);
    shader->setEnvTarget(glslang::EShTargetNone, glslang::EShTargetLanguageVersion(0));
    // 110 is the version for a file without a #version line, as in GLSL itself; a file's own line
    // goes before it.
    if (!shader->parse(GetDefaultResources(), 110, false, EShMsgDefault)) {
        error = path + ": the shader does not compile:" + IndentLog(shader->getInfoLog());
        return nullptr;
    }
    return shader;
}

// "tint[0]" becomes "tint", but "lights[0].colour" stays as it is, since only the end of the name
// is looked at.
std::string WithoutArrayIndex(std::string name) {
    const std::string firstElement = "[0]";
    if (name.size() > firstElement.size() &&
        name.compare(name.size() - firstElement.size(), firstElement.size(), firstElement) == 0) {
        name.erase(name.size() - firstElement.size());
    }
    return name;
}

}  // namespace

bool LinkShaderFiles(const std::string& vertexShaderPath, const std::string& fragmentShaderPath,
                     std::vector<ShaderUniform>& activeUniforms, std::string& error) {
    StartCompilerOnce();
    // The program refers to the shaders, so they are declared first and outlive it.
    const std::unique_ptr<glslang::TShader> vertexShader = CompileShader(EShLangVertex, vertexShaderPath, error);
    // Tried only once the vertex shader compiles, so `error` keeps the first problem, and a null
    // here stands for the failure of either.
    const std::unique_ptr<glslang::TShader> fragmentShader =
        vertexShader ? CompileShader(EShLangFragment, fragmentShaderPath, error) : nullptr;
    if (!fragmentShader) {
        return false;
    }
    glslang::TProgram program;
    program.addShader(vertexShader.get());
    program.addShader(fragmentShader.get());
    // Reflection reads the linked program, so the link must come first; after a failed link,
    // buildReflection is not called.
    if (!program.link(EShMsgDefault) || !program.buildReflection()) {
        error = vertexShaderPath + " and " + fragmentShaderPath +
                ": the shaders do not link:" + IndentLog(program.getInfoLog());
        return false;
    }
    // Cleared only now, so after a failure the caller's list is as it was.
    activeUniforms.clear();
    for (int i = 0; i < program.getNumUniformVariables(); ++i) {
        const glslang::TObjectReflection& uniform = program.getUniform(i);
        activeUniforms.push_back({WithoutArrayIndex(uniform.name), uniform.glDefineType});
    }
    return true;
}

std::string FindTransformProblem(const std::vector<ShaderUniform>& activeUniforms) {
    for (const char* name : TransformUniformNames) {
        const ShaderUniform* uniform = FindUniform(activeUniforms, name);
        // A uniform that is declared but not used by the linked program is not active, so it can
        // be reported here too.
        if (!uniform) {
            return std::string("the shaders have no active uniform ") + name +
                   ", a mat4 that the game sets for every draw";
        }
        if (uniform->glType != GlFloatMat4) {
            return std::string(name) + " is declared " + NameGlType(uniform->glType) +
                   " in the shaders, but the game sets it as a mat4";
        }
    }
    return "";
}

std::string FindMaterialUniformProblem(const std::vector<ShaderUniform>& activeUniforms, const std::string& name,
                                       unsigned valueCount) {
    // Only the lookup drops the index; the messages give the name as the material has it.
    const ShaderUniform* uniform = FindUniform(activeUniforms, WithoutArrayIndex(name));
    if (!uniform) {
        return "the shaders have no active uniform " + name + " (misspelt, or never used by them)";
    }
    const MaterialUniformType* type = FindMaterialUniformTypeOfGlType(uniform->glType);
    if (!type) {
        return name + " is declared " + NameGlType(uniform->glType) + " in the shaders; a material sets only " +
               ListMaterialUniformTypeNames();
    }
    // The count must match exactly: a type of 3 values is refused when the material gives 4, and
    // just as much when it gives 2.
    if (type->valueCount != valueCount) {
        return name + " is declared " + type->name + " in the shaders, which takes " + std::to_string(type->valueCount) +
               (type->valueCount == 1 ? " value" : " values") + ", but the material gives " +
               std::to_string(valueCount);
    }
    return "";
}
