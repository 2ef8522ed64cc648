// The formats that the builder leaves to assimp (FBX and COLLADA): the scene read by assimp
// from the bytes that the format's checks saw, never from the disk again. The model's own
// file is served from those bytes through the confined file system (ConfinedFileSystem.h),
// which opens any other file that the reader asks for from the model's folder only. The
// textures its materials name are held to the same folder.
#pragma once

#include "ByteWriter.h"

#include <assimp/scene.h>

#include <memory>
#include <string>

// `formatName` names the format in the problem of a file that assimp cannot read.
bool ReadAssimpScene(const std::string& path, const ByteBlock& bytes, const char* formatName,
                     std::unique_ptr<aiScene>& scene, std::string& error);
