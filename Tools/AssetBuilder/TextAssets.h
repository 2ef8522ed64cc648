// The readable effect and material sources and their binary files.
//
// Effect source (Assets/Effects/NAME.effect.txt, written to data/NAME.effect):
//     vertex data/Shaders/Vertex.glsl
//     fragment data/Shaders/Fragment.glsl
//     states DepthTesting DepthWriting FaceCulling
// Material source (Assets/Materials/NAME.material.txt, written to data/NAME.material):
//     effect data/Opaque.effect
//     uniform g_Color 1 0 0 1       (one to four values: float, vec2, vec3 or vec4)
// Paths are written into the files as they stand, so they resolve against the game's
// working directory. Words are separated by blanks; '#' starts a comment.
#pragma once

#include "ByteWriter.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct RenderStateName {
    const char* name;
    uint8_t mask;
};

// The render-state bits of the effect file, in bit order.
constexpr RenderStateName RenderStateNames[] = {
    {"AlphaBlending", 0x01},
    {"DepthTesting", 0x02},
    {"DepthWriting", 0x04},
    {"FaceCulling", 0x08},
};

struct EffectSource {
    std::string vertexShaderPath;
    std::string fragmentShaderPath;
    uint8_t renderStates = 0;
    int vertexLine = 0;  // where the shaders are named, for problems found in them
    int fragmentLine = 0;
};

struct MaterialUniformSource {
    std::string name;
    float values[4] = {0.0f, 0.0f, 0.0f, 0.0f};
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

ByteBlock EncodeEffect(const EffectSource& effect);
ByteBlock EncodeMaterial(const MaterialSource& material);

// Back from images that passed the game's checks; the lines are 0.
EffectSource DecodeEffectImage(const uint8_t* image);
MaterialSource DecodeMaterialImage(const uint8_t* image);

// "DepthTesting DepthWriting", or "none".
std::string NameRenderStates(uint8_t renderStates);
