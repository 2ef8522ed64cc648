// COLLADA (.dae), read by assimp (AssimpReader.h) from the bytes that ColladaChecks.h
// checked. Its conventions: assimp applies the file's up_axis and unit itself; the
// meshes of a geometry instance that binds no material are left without one
// (ColladaMaterials.h), where assimp would give them the file's first. Vertex colours are as
// shown (sRGB).
#pragma once

#include "ModelFormats.h"

bool ReadColladaModel(const std::string& path, const ByteBlock& bytes, ReadModel& model,
                      std::vector<std::string>& warnings, std::string& error);
