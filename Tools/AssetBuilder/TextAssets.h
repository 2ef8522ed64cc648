// The readable effect and material sources and their binary files.
//
// Effect source (Assets/Effects/NAME.effect.txt, written to data/NAME.effect):
//     vertex data/Shaders/Vertex.glsl
//     fragment data/Shaders/Fragment.glsl
//     states DepthTesting DepthWriting FaceCulling   (RenderStateNames)
// Material source (Assets/Materials/NAME.material.txt, written to data/NAME.material):
//     effect data/Opaque.effect
//     uniform g_Color 1 0 0 1       (one to four values: MaterialUniformTypes)
// Paths are written into the files as they stand, so they resolve against the game's
// working directory. Words are separated by blanks; '#' starts a comment.
#pragma once

#include "ByteWriter.h"

#include "Graphics/DataFormats.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct EffectSource {
    std::string vertexShaderPath;
    std::string fragmentShaderPath;
    RenderStateFlags renderStates = 0;
    int vertexLine = 0;  // where the shaders are named, for problems found in them
    int fragmentLine = 0;
};

struct MaterialUniformSource {
    std::string name;
    float values[MaterialUniformMaxValueCount] = {0.0f, 0.0f, 0.0f, 0.0f};
    uint8_t valueCount = 0;
    int line = 0;
};

struct MaterialSource {
    std::string effectPath;
    int effectLine = 0;
    std::vector<MaterialUniformSource> uniforms;
};

// `path` only names the source in the problems reported through `error`.
bool ParseEffectSource(const std::string& text, const std::string& path, EffectSource& effect, std::string& error);
bool ParseMaterialSource(const std::string& text, const std::string& path, MaterialSource& material,
                         std::string& error);

// The files an effect's shaders, or a material's effect, are read from are the game's own: its
// path is relative, and resolves inside `gameDirectory` (the folder above data/) once ".." and
// links are resolved, as a player's copy of the game has no other files. Problems name the
// source's line.
bool CheckEffectPaths(const EffectSource& effect, const std::string& gameDirectory, const std::string& path,
                      std::string& error);
bool CheckMaterialPaths(const MaterialSource& material, const std::string& gameDirectory, const std::string& path,
                        std::string& error);

ByteBlock EncodeEffect(const EffectSource& effect);
ByteBlock EncodeMaterial(const MaterialSource& material);

// Back from binary images, walked as the game walks them: false for a malformed image, with
// the game's report of it (naming `path`) in `error`. The lines are 0.
bool DecodeEffectImage(const std::string& path, const ByteBlock& image, EffectSource& effect, std::string& error);
bool DecodeMaterialImage(const std::string& path, const ByteBlock& image, MaterialSource& material,
                         std::string& error);

// "DepthTesting DepthWriting", or "none".
std::string NameRenderStates(RenderStateFlags renderStates);
