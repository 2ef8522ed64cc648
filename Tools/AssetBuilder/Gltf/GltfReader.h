// glTF 2.0 (.gltf, .glb), read by the builder itself into the scene that the model import
// places and colours (ModelImport.cpp), with assimp's structures as the common form of
// every format's reader. What it takes:
// - the node tree of the file's scene (its `scene`, else its first), each node placed by its
//   matrix or its translation, rotation and scale; a node may have one parent only, may not
//   be its own ancestor, and lies at most MaxModelNesting levels deep;
// - each primitive of each placed mesh as a mesh of its own, named as the file names the
//   mesh ("Tower", "Tower-0" and "Tower-1" for one of two primitives, "meshes[3]" for an
//   unnamed one); triangle lists, strips and fans (split as glTF defines them); points and
//   lines are refused;
// - POSITION (FLOAT, or integers as KHR_mesh_quantization allows, dequantised; the node's
//   transform holds the scale that the quantiser took out), COLOR_0 (VEC3 or VEC4 of FLOAT or
//   normalised UNSIGNED_BYTE or UNSIGNED_SHORT; alpha 1 where it has none) and the indices
//   (UNSIGNED_BYTE, UNSIGNED_SHORT or UNSIGNED_INT), each through GltfAccessors;
// - each material's baseColorFactor (linear, with its alpha), also of an unnamed material,
//   and its baseColorTexture (GltfTextures.h), decoded into the model's side table, with the
//   TEXCOORD_n that the texture reads (VEC2 of FLOAT or 8- or 16-bit integers, dequantised)
//   for each primitive of that material without COLOR_0. A Draco primitive's coordinates are
//   not read, so a textured one is refused for want of them.
// Normals, other texture coordinates, skins, morph targets, cameras and animations are not read.
#pragma once

#include "ModelFormats.h"

#include <assimp/scene.h>

#include <memory>
#include <string>
#include <vector>

bool ReadGltfModel(const std::string& path, const ByteBlock& bytes, ReadModel& model,
                   std::vector<std::string>& warnings, std::string& error);
