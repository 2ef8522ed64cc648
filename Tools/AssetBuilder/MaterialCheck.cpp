/*
 * Links the shaders that an effect names and compares the uniforms left active in them with what
 * the game and a material need. An effect check goes straight to the linking; a material check
 * first finds the material's effect, from this build's sources or as a built file, then links it
 * and looks at each uniform in turn. The helpers pass a bare problem upwards, and the two public
 * checks put the place in front of it. Both stop at the first problem.
 */
#include "MaterialCheck.h"

#include "ShaderCheck.h"
#include "Files.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

std::string InGameDirectory(const GameFiles& files, const std::string& path) {
    return (fs::path(files.directory) / path).generic_string();
}

// A source names its line; a binary file, having none, names the element.
std::string Locate(const std::string& path, int line, const std::string& element) {
    return line > 0 ? path + ":" + std::to_string(line) : path + (element.empty() ? "" : ": " + element);
}

bool LinkEffect(const EffectSource& effect, const GameFiles& files, std::vector<ShaderUniform>& uniforms,
                std::string& error) {
    return LinkShaderFiles(InGameDirectory(files, effect.vertexShaderPath),
                           InGameDirectory(files, effect.fragmentShaderPath), uniforms, error);
}

bool ReadBuiltEffect(const std::string& sourcePath, EffectSource& effect, std::string& error) {
    std::string text;
    return ReadTextFile(sourcePath, text, error) && ParseEffectSource(text, sourcePath, effect, error);
}

bool ReadEffectFile(const std::string& path, EffectSource& effect, std::string& error) {
    ByteBlock image;
    return ReadBinaryFile(path, image, error) && DecodeEffectImage(path, image, effect, error);
}

bool FindMaterialEffect(const MaterialSource& material, const GameFiles& files, EffectSource& effect,
                        std::string& error) {
    // The lookup compares the path's text exactly as the material writes it. A match is parsed
    // from its source, so the check does not depend on a built copy of that effect in the data
    // directory.
    const auto source = files.effectSources.find(material.effectPath);
    return source != files.effectSources.end()
               ? ReadBuiltEffect(source->second, effect, error)
               : ReadEffectFile(InGameDirectory(files, material.effectPath), effect, error);
}

// The active uniforms of a program that the game can draw with.
bool LinkTransformingEffect(const EffectSource& effect, const GameFiles& files, std::vector<ShaderUniform>& uniforms,
                            std::string& problem) {
    if (!LinkEffect(effect, files, uniforms, problem)) {
        return false;
    }
    // An empty text means that the transforms are in order, so the problem string doubles as the
    // result.
    problem = FindTransformProblem(uniforms);
    return problem.empty();
}

}  // namespace

bool CheckEffectShaders(const EffectSource& effect, const GameFiles& files, const std::string& path,
                        std::string& error) {
    std::vector<ShaderUniform> uniforms;
    std::string problem;
    if (!LinkTransformingEffect(effect, files, uniforms, problem)) {
        // Every problem, one in the fragment shader or the transforms too, is placed at the line
        // of the vertex shader.
        error = Locate(path, effect.vertexLine, "") + ": " + problem;
        return false;
    }
    return true;
}

bool CheckMaterialUniforms(const MaterialSource& material, const GameFiles& files, const std::string& path,
                           std::string& error) {
    EffectSource effect;
    std::vector<ShaderUniform> uniforms;
    std::string problem;
    // Linking runs only once the effect has been found, and whichever step fails leaves its reason
    // in the same string, which the message then quotes.
    if (!FindMaterialEffect(material, files, effect, problem) ||
        !LinkTransformingEffect(effect, files, uniforms, problem)) {
        error = Locate(path, material.effectLine, "") + ": the effect " + material.effectPath +
                " cannot be checked: " + problem;
        return false;
    }
    for (size_t i = 0; i < material.uniforms.size(); ++i) {
        const MaterialUniformSource& uniform = material.uniforms[i];
        problem = FindMaterialUniformProblem(uniforms, uniform.name, uniform.valueCount);
        if (!problem.empty()) {
            // Uniforms are counted from 1 in messages, so the one at index 0 is "uniform 1".
            error = Locate(path, uniform.line, "uniform " + std::to_string(i + 1)) + ": " + problem;
            return false;
        }
    }
    return true;
}

std::string GameDirectoryAbove(const std::string& directory) {
    // Normalising keeps a trailing slash, and the parent of "game/data/" is "game/data" itself.
    // Dropping the empty last name first makes both "game/data/" and "game/data" give "game".
    fs::path absolute = fs::absolute(directory).lexically_normal();
    if (!absolute.has_filename()) {
        absolute = absolute.parent_path();
    }
    return absolute.parent_path().generic_string();
}
