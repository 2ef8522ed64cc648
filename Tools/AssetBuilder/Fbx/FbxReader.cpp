#include "Fbx/FbxReader.h"

#include "AssimpReader.h"
#include "AssimpTextures.h"

#include <cstdint>
#include <string>

namespace {

// FBX names which of its axes points up, which towards the viewer and which to the right,
// each with a sign, and how many centimetres its unit is; the game's are y, z and x, and
// metres. Blender's default export says y, z, x in centimetres, with its scale of 100 on
// each root node.
bool FindFbxConversion(const std::string& path, const aiScene& scene, aiMatrix4x4& conversion, std::string& error) {
    int32_t axes[3] = {0, 1, 2};  // the file's axes for the game's x, y and z
    int32_t signs[3] = {1, 1, 1};
    float unitInCentimetres = 1.0f;  // assimp keeps it as a float
    if (const aiMetadata* settings = scene.mMetaData) {
        settings->Get("CoordAxis", axes[0]);
        settings->Get("CoordAxisSign", signs[0]);
        settings->Get("UpAxis", axes[1]);
        settings->Get("UpAxisSign", signs[1]);
        settings->Get("FrontAxis", axes[2]);
        settings->Get("FrontAxisSign", signs[2]);
        settings->Get("UnitScaleFactor", unitInCentimetres);
    }
    bool used[3] = {false, false, false};
    for (int i = 0; i < 3; ++i) {
        if (axes[i] < 0 || axes[i] > 2 || used[axes[i]] || (signs[i] != 1 && signs[i] != -1)) {
            error = path + ": the file's CoordAxis, UpAxis and FrontAxis are not three different axes, each with a "
                           "sign of 1 or -1";
            return false;
        }
        used[axes[i]] = true;
    }
    if (!(unitInCentimetres > 0.0f && unitInCentimetres < 1e9f)) {
        error = path + ": the file's UnitScaleFactor, " + std::to_string(unitInCentimetres) +
                ", is not a length in centimetres";
        return false;
    }
    const float metres = unitInCentimetres / 100.0f;
    conversion = aiMatrix4x4(aiMatrix3x3(0, 0, 0, 0, 0, 0, 0, 0, 0));
    for (int i = 0; i < 3; ++i) {
        conversion[i][axes[i]] = static_cast<float>(signs[i]) * metres;
    }
    conversion.d4 = 1.0f;
    return true;
}

}  // namespace

bool ReadFbxModel(const std::string& path, const ByteBlock& bytes, ReadModel& model, std::vector<std::string>&,
                  std::string& error) {
    return ReadAssimpScene(path, bytes, "FBX", model.scene, error) &&
           FindFbxConversion(path, *model.scene, model.rootPlacement, error) &&
           ReadAssimpBaseColourTextures(path, *model.scene, model.textureOfMaterial, error);
}
