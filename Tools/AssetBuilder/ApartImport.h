// ImportModel in a child process of its own, for the build. assimp's readers have crashed on
// malformed files in more ways than the checks before them can know (the fuzz targets found
// a null pointer in the COLLADA reader, endless recursion in the FBX converter, reads past a
// buffer that only a sanitizer sees), and a crash must not end the build: it becomes the
// failure of that one model, in the builder's words, as does any other end of the child (a
// resource limit, a signal) and an import that has not finished after two minutes. The child
// sends the mesh, the warnings and the error back through a pipe.
#pragma once

#include "MeshData.h"

#include <string>
#include <vector>

bool ImportModelApart(const std::string& path, MeshData& mesh, std::vector<std::string>& warnings,
                      std::string& error);
