// The model formats that the builder reads: one table from a file's suffix to the format's
// name, its reader and its conventions, which the build (which files are model sources), the
// import (which reader reads a file) and the warnings about files not built all use. No other
// place lists a model suffix.
//
// Each source is read once, whole and bounded (Files.h), into one buffer; the format's reader
// takes those bytes. OBJ, PLY and glTF are read by readers of ours (Obj/, Ply/, Gltf/), which
// check every byte as they read it; FBX and COLLADA by assimp (AssimpReader.h), after checks
// of ours (Fbx/, Collada/) on the same bytes, in the box of ApartImport.h like every import.
#pragma once

#include "ByteWriter.h"
#include "Texture/TextureSampler.h"

#include <assimp/scene.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

// The deepest that a model's text, records or nodes may nest. assimp's readers follow a
// file's nesting (XML elements, FBX records, FBX's connections) by recursion, so a file of a
// few hundred kilobytes nested deep enough overflows the stack inside them; the readers of
// ours hold themselves to the same bound. It is far beyond what exporters write (a glTF nests
// its JSON some 8 levels deep, a character's skeleton some 30 nodes).
constexpr int MaxModelNesting = 256;

// The image that a material's base (or diffuse) colour comes from, decoded by the reader
// inside the import's box, with how its meshes' texture coordinates read it.
struct BaseColourTexture {
    std::string name;  // as messages name it: "checker.png", "image 0 of cube.glb"
    std::string path;  // of its file; empty for an image inside the model's own bytes
    RgbaImage image;
    TextureSampling sampling;
    unsigned coordinateSet = 0;                  // the aiMesh::mTextureCoords the image is read by
    float factor[4] = {1.0f, 1.0f, 1.0f, 1.0f};  // linear, each 0 to 1
};

// What a reader gives: the scene, the placement of its root that the file's own axes and
// unit call for (FBX's), else none, and the base-colour images of its materials by the
// material's index in the scene.
struct ReadModel {
    std::unique_ptr<aiScene> scene;
    aiMatrix4x4 rootPlacement;
    std::map<unsigned, BaseColourTexture> textureOfMaterial;
};

// Problems name the file ("PATH: what"); warnings are added to.
using ModelReader = bool (*)(const std::string& path, const ByteBlock& bytes, ReadModel& model,
                             std::vector<std::string>& warnings, std::string& error);

// What a format that assimp reads is checked for first, on the bytes that assimp then reads:
// the problem ("its XML ends with <node> open"), or empty.
using ModelCheck = std::string (*)(const ByteBlock& bytes);

struct ModelFormat {
    const char* suffix;  // in lower case, as the build takes it
    const char* name;    // in problems: "cannot be read as COLLADA"
    ModelReader read;
    ModelCheck check;  // null for a reader of ours, which checks as it reads
    // The files that its models bring along, which are no sources of their own (OBJ's
    // material libraries, glTF's buffers), or null.
    const char* companionSuffix;
    // glTF defines its vertex colours as linear light intensities; the other formats store
    // them as the modeller showed them (sRGB). Material colours are linear in every format:
    // modellers write the linear values they render with.
    bool linearVertexColours;
};

const std::vector<ModelFormat>& ModelFormats();
// The format of the file by its name's suffix, as written; null for none.
const ModelFormat* FindModelFormat(const std::string& path);
