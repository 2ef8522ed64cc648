/*
 * Reads a COLLADA model in three steps: the text is scanned for instances without a material,
 * assimp builds the scene, and the meshes of those instances lose their material before the
 * textures are read.
 */
#include "Collada/ColladaReader.h"

#include "AssimpReader.h"
#include "AssimpTextures.h"
#include "Collada/ColladaMaterials.h"

#include <string>
#include <vector>

namespace {

// Marks the meshes of COLLADA's geometry instances that bind no material as having none.
void UnbindMaterialsOfUnboundInstances(const UnboundInstances& unbound, aiScene& scene) {
    // An explicit stack takes the place of recursion, so deep node trees cost heap and not call
    // stack.
    std::vector<const aiNode*> nodes = {scene.mRootNode};
    while (!nodes.empty()) {
        const aiNode& node = *nodes.back();
        nodes.pop_back();
        for (unsigned i = 0; i < node.mNumMeshes; ++i) {
            aiMesh& mesh = *scene.mMeshes[node.mMeshes[i]];
            if (unbound.count({node.mName.C_Str(), mesh.mName.C_Str()}) > 0) {
                // With 3 materials the valid indices are 0 to 2, so 3 means none; compare with
                // mNumMaterials before indexing mMaterials.
                mesh.mMaterialIndex = scene.mNumMaterials;  // no such material
            }
        }
        nodes.insert(nodes.end(), node.mChildren, node.mChildren + node.mNumChildren);
    }
}

}  // namespace

bool ReadColladaModel(const std::string& path, const ByteBlock& bytes, ReadModel& model, std::vector<std::string>&,
                      std::string& error) {
    const UnboundInstances unbound = FindInstancesWithoutMaterial(std::string(bytes.begin(), bytes.end()));
    if (!ReadAssimpScene(path, bytes, "COLLADA", model.scene, error)) {
        return false;
    }
    UnbindMaterialsOfUnboundInstances(unbound, *model.scene);
    return ReadAssimpBaseColourTextures(path, *model.scene, model.textureOfMaterial, error);
}
