// The last look at a mesh before it is written, whatever read it: whether the importer
// library in its child process, or one of the builder's own readers. A triangle list whose
// numbers do not fit together would make a file that the game refuses; a mesh whose every
// triangle has no area (its positions quantized or collapsed onto a line or a point, a
// model of one vertex) makes a file that the game accepts and draws as nothing.
#pragma once

#include "MeshData.h"

#include <cstddef>
#include <string>
#include <vector>

// The triangles of one of the model's meshes, to name it in problems: "mesh 'Cube'".
struct MeshPart {
    std::string name;
    size_t firstIndex;
    size_t indexCount;
};

// True when the indices come in threes, each names a vertex the mesh has, and every part
// (the whole mesh when none are given) has a triangle of some area. Otherwise false, with
// the problem after "PATH: ".
bool CheckMeshResult(const std::string& path, const MeshData& mesh, const std::vector<MeshPart>& parts,
                     std::string& error);
