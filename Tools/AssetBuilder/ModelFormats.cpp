/*
 * Holds the table of model formats and finds a file's row in it by suffix.
 */
#include "ModelFormats.h"

#include "Collada/ColladaChecks.h"
#include "Collada/ColladaReader.h"
#include "Fbx/FbxChecks.h"
#include "Fbx/FbxReader.h"
#include "Files.h"
#include "Gltf/GltfReader.h"
#include "Obj/ObjReader.h"
#include "Ply/PlyReader.h"

#include <filesystem>

const std::vector<ModelFormat>& ModelFormats() {
    // Built on the first call and kept until the program ends, so the pointers that
    // FindModelFormat gives into it stay valid.
    static const std::vector<ModelFormat> formats = {
        {".obj", "Wavefront OBJ", ReadObjModel, nullptr, ".mtl", false},
        {".gltf", "glTF 2.0", ReadGltfModel, nullptr, ".bin", true},
        {".glb", "binary glTF 2.0", ReadGltfModel, nullptr, ".bin", true},
        {".fbx", "FBX", ReadFbxModel, FindFbxProblem, nullptr, false},
        {".dae", "COLLADA", ReadColladaModel, FindColladaProblem, nullptr, false},
        {".ply", "PLY", ReadPlyModel, nullptr, nullptr, false},
    };
    return formats;
}

const ModelFormat* FindModelFormat(const std::string& path) {
    // Only the last part of the path is compared, so a suffix in a directory's name does not
    // count.
    const std::string fileName = std::filesystem::path(path).filename().string();
    for (const ModelFormat& format : ModelFormats()) {
        if (HasSuffix(fileName, format.suffix)) {
            return &format;
        }
    }
    return nullptr;
}
