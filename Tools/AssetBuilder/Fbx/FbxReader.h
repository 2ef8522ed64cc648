// FBX (ASCII or binary), read by assimp (AssimpReader.h) from the bytes that FbxChecks.h
// checked. Its conventions: the file names which of its axes points up, which
// towards the viewer and which to the right, each with a sign (CoordAxis, UpAxis, FrontAxis
// and their signs), and how many centimetres its unit is (UnitScaleFactor); the game's are
// y, z and x, and metres, so the root is placed by the turn and scale between them. Vertex
// colours are as shown (sRGB).
#pragma once

#include "ModelFormats.h"

bool ReadFbxModel(const std::string& path, const ByteBlock& bytes, ReadModel& model,
                  std::vector<std::string>& warnings, std::string& error);
