// Wavefront OBJ meshes with vertex colours ("v x y z r g b", each colour component 0 to 1),
// read with tinyobjloader. Only positions, colours and faces are used; polygons are split
// into fans of triangles. Vertex records keep the file's vertex order, so a face's corners
// in their written (counter-clockwise from the front) order become the triangle's indices.
#pragma once

#include "MeshData.h"

#include <string>

bool ImportObjMesh(const std::string& path, MeshData& mesh, std::string& error);
