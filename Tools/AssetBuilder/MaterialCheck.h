// Effects and materials checked against the shaders they will run with, before the game
// runs: an effect's shaders must compile, link and have the three transforms as mat4; each
// uniform that a material names must be an active float, vec2, vec3 or vec4 of its shaders
// with as many components as the material gives values.
//
// Paths inside the data resolve against the game's working directory, the directory that
// holds Assets/ and data/. A material's effect is the one this build makes from
// Assets/Effects/ when it names data/NAME.effect, else the effect file there.
#pragma once

#include "TextAssets.h"

#include <map>
#include <string>

struct GameFiles {
    std::string directory;                           // the game's working directory
    std::map<std::string, std::string> effectSources;  // "data/Opaque.effect" -> its source
};

// Problems name `path` and, for a source, the line; for a binary file, the uniform.
bool CheckEffectShaders(const EffectSource& effect, const GameFiles& files, const std::string& path,
                        std::string& error);
bool CheckMaterialUniforms(const MaterialSource& material, const GameFiles& files, const std::string& path,
                           std::string& error);

// The game's working directory, which holds Assets/ and data/: the one above either.
std::string GameDirectoryAbove(const std::string& directory);
