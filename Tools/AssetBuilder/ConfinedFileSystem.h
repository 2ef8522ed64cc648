// The files that assimp may open while it reads a model: regular files inside the model's
// own folder, once ".." and links are resolved, of at most MaxReadFileSize bytes, for reading.
// A model from elsewhere must not be able to pull /etc/passwd or a neighbour's file into the
// game's data, nor hang the build on a FIFO, so the rule is enforced where assimp opens files
// rather than checked after the fact.
//
// assimp takes its file system as a class derived from its own, whose functions it calls
// through virtuals; the overrides below are that interface and nothing more.
#pragma once

#include "ByteWriter.h"

#include <assimp/IOSystem.hpp>
#include <assimp/scene.h>

#include <filesystem>
#include <string>

// True when `path` names something inside `folder`, both resolved through links and "..".
bool IsInsideFolder(const std::string& path, const std::string& folder);
// "the folder F", for the problems of references outside it; "." for no folder.
std::string NameFolder(const std::string& folder);

// The files a model names that assimp does not open, its materials' textures, are held to
// the same rule: none may lie outside the model's folder. Embedded textures ("*0") and data
// URIs name no file.
bool CheckTextureReferences(const std::string& modelPath, const aiScene& scene, std::string& error);

class ConfinedFileSystem : public Assimp::IOSystem {
public:
    // With `modelBytes`, the model's own file (opened by the path it was read by) is served
    // from those bytes, which the caller keeps until the importer is gone.
    explicit ConfinedFileSystem(const std::string& modelPath, const ByteBlock* modelBytes = nullptr);

    bool Exists(const char* path) const override;
    char getOsSeparator() const override;
    Assimp::IOStream* Open(const char* path, const char* mode) override;
    void Close(Assimp::IOStream* stream) override;

    // The first file refused, with the reason, as the builder reports it; empty when none was.
    const std::string& GetRefusal() const;

private:
    bool Allows(const char* path) const;

    std::string m_modelPath;
    const ByteBlock* m_modelBytes;
    std::string m_folder;  // as the model's path names it
    mutable std::string m_refusal;  // Exists is const in assimp's interface, and refuses too
};
