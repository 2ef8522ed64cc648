/*
 * Has assimp parse a model from bytes already in memory, and hands the scene over only when no
 * file was refused, the read is complete and the texture references pass.
 */
#include "AssimpReader.h"

#include "ConfinedFileSystem.h"

#include <assimp/Importer.hpp>

bool ReadAssimpScene(const std::string& path, const ByteBlock& bytes, const char* formatName,
                     std::unique_ptr<aiScene>& scene, std::string& error) {
    Assimp::Importer importer;
    ConfinedFileSystem* files = new ConfinedFileSystem(path, &bytes);  // the importer deletes it
    importer.SetIOHandler(files);
    const aiScene* read = importer.ReadFile(path, 0);
    // A refusal fails the model even where assimp returned a scene without that file.
    if (!files->GetRefusal().empty()) {
        error = files->GetRefusal();
        return false;
    }
    if (!read || (read->mFlags & AI_SCENE_FLAGS_INCOMPLETE) || !read->mRootNode) {
        const std::string cause = importer.GetErrorString();
        error = path + ": cannot be read as " + formatName + (cause.empty() ? "" : ": " + cause);
        return false;
    }
    if (!CheckTextureReferences(path, *read, error)) {
        return false;
    }
    // Detached here, since the importer's destructor would otherwise free the scene on return.
    scene.reset(importer.GetOrphanedScene());
    return true;
}
