// ImportModel in a child process of its own, for the build. assimp's readers still crash on
// some malformed files that no check before them catches (a null pointer in the COLLADA
// reader, an FBX object made its own parent, reads past a buffer that only a sanitizer
// sees), and a crash must not end the build: it becomes the failure of that one model, in the
// builder's words. The child sends the mesh, the warnings and the error back through a pipe.
#pragma once

#include "MeshData.h"

#include <string>
#include <vector>

bool ImportModelApart(const std::string& path, MeshData& mesh, std::vector<std::string>& warnings,
                      std::string& error);
