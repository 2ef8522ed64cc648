// Builds every readable source under the assets directory into the data directory:
//     Meshes/NAME.SUFFIX         -> NAME.msh        (a model of a format in ModelFormats.h)
//     Meshes/NAME.sphere         -> NAME.msh        (generated sphere)
//     Effects/NAME.effect.txt    -> NAME.effect
//     Materials/NAME.material.txt -> NAME.material
// Sources are taken in name order and written byte for byte the same on every run.
// Effects and materials are checked against the shaders under the directory that holds
// the assets directory, the game's working directory.
#pragma once

#include <ostream>
#include <string>

// Says what it wrote on `out` and every problem on `problems`; true when every source was
// built. A source with a problem writes nothing, and the others are still built.
bool BuildAllAssets(const std::string& assetsDirectory, const std::string& dataDirectory, std::ostream& out,
                    std::ostream& problems);
