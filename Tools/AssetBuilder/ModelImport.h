// Meshes as exporters write them, in the formats of ModelFormats.h: the file is read once and
// its format's reader (Obj/, Ply/, Gltf/ of ours; Fbx/ and Collada/ through assimp, after
// checks of ours on the same bytes) gives the scene that this places, colours and checks.
//
// Every mesh of the model's node tree is placed by its node's transform, below the turn and
// scale that the file's own axes and unit call for (FBX's axis settings and UnitScaleFactor;
// assimp applies COLLADA's up_axis and unit itself), so that one metre is one game unit and
// y is up. Each corner's colour is its vertex colour when the mesh has vertex colours, else
// the colour of its material's base-colour image at the corner's texture coordinate, times
// the material's factor (BaseColourBake.h; the reader decodes the image, ReadModel), else
// its material's base or diffuse colour (with the material's opacity as its alpha), else the
// default that NAME.import.txt beside the model names:
//     default-colour 0.8 0.8 0.8      (red, green, blue and optionally alpha, 0 to 1)
// Colours that the format holds as linear light (glTF's vertex colours, every material
// colour) become the sRGB bytes that show them; the others are taken as they stand.
// Polygons are split into fans from their first corner: (0 1 2) (0 2 3) ... A polygon that a
// fan would fold over (not convex) is refused. Corners with the same position and colour
// share one vertex record; records are numbered in the order the faces first use them.
// The result passes the check that every reader's does (MeshCheck.h), each mesh of the file
// named in its problems.
#pragma once

#include "MeshData.h"

#include <string>
#include <vector>

// NAME.import.txt beside NAME.obj (any model format): the import settings.
constexpr const char* ImportSettingsSuffix = ".import.txt";

bool ImportModel(const std::string& path, MeshData& mesh, std::vector<std::string>& warnings, std::string& error);
