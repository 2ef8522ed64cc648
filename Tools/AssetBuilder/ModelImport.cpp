#include "ModelImport.h"

#include "ConfinedFileSystem.h"
#include "Inspect.h"
#include "ModelLimits.h"
#include "ObjCheck.h"
#include "TextLines.h"

#include <assimp/Importer.hpp>
#include <assimp/material.h>
#include <assimp/scene.h>

#include "Graphics/DataFormats.h"

#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <vector>

namespace {

struct FormatName {
    const char* suffix;
    const char* name;
};

const FormatName FormatNames[] = {
    {".obj", "Wavefront OBJ"}, {".gltf", "glTF 2.0"}, {".glb", "binary glTF 2.0"},
    {".fbx", "FBX"},           {".dae", "COLLADA"},   {".ply", "PLY"},
};

// The names assimp gives what it makes up: the material of faces that have none, the mesh
// of an OBJ file without "o" or "g" lines.
constexpr const char* MadeUpMaterialName = "DefaultMaterial";
constexpr const char* MadeUpMeshName = "defaultobject";

// A polygon's triangles grow with its corners; no exporter writes a polygon this large, and
// one line of a hostile file should not become millions of triangles.
constexpr unsigned MaxPolygonCorners = 1024;
// Nodes may share a mesh, so a small file can place one large mesh many times over; the
// placed vertices are counted and bounded instead.
constexpr uint64_t MaxPlacedVertices = 1u << 24;

struct ImportSettings {
    bool hasDefaultColour = false;
    float defaultColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    std::string path;  // where they are, or would be
};

// Everything one mesh's corners need to become vertex records.
struct MeshContext {
    const std::string& path;
    const aiMesh& mesh;
    std::string element;  // "mesh 'Cube'", to name it in problems
    aiMatrix4x4 placement;
    bool mirrored;            // the placement turns the corners' order round
    bool hasUniformColour;    // false when the vertices carry their colours
    float uniformColour[4];
};

using VertexKey = std::array<uint8_t, 16>;

struct MeshBuilder {
    MeshData mesh;
    std::map<VertexKey, uint32_t> recordOfVertex;
};

std::string SettingsPathOf(const std::string& modelPath) {
    return std::filesystem::path(modelPath).replace_extension(".import.txt").generic_string();
}

bool ReadImportSettings(const std::string& modelPath, ImportSettings& settings, std::string& error) {
    settings.path = SettingsPathOf(modelPath);
    std::error_code ignored;
    std::string text;
    if (!std::filesystem::exists(settings.path, ignored)) {
        return true;
    }
    if (!ReadTextFile(settings.path, text, error) || !CheckTextEncoding(text, settings.path, error)) {
        return false;
    }
    for (const TextLine& line : SplitIntoLines(text)) {
        if (line.words[0] != "default-colour") {
            error = DescribeLineProblem(settings.path, line.number,
                                        "unknown keyword '" + line.words[0] + "' (import settings have default-colour)");
            return false;
        }
        if (settings.hasDefaultColour) {
            error = DescribeLineProblem(settings.path, line.number, "'default-colour' is given a second time");
            return false;
        }
        if (!ParseColourLine(line, settings.path, settings.defaultColour, error)) {
            return false;
        }
        settings.hasDefaultColour = true;
    }
    return true;
}

std::string SuffixOf(const std::string& path) {
    return std::filesystem::path(path).extension().string();
}

std::string FormatNameOf(const std::string& path) {
    for (const FormatName& format : FormatNames) {
        if (SuffixOf(path) == format.suffix) {
            return format.name;
        }
    }
    return "model";
}

bool CheckObjFile(const std::string& path, ObjMaterialColours& colours, std::vector<std::string>& warnings,
                  std::string& error) {
    std::string text;
    return ReadTextFile(path, text, error) && CheckObjText(path, text, colours, warnings, error);
}

bool FindMaterialColour(const aiMaterial& material, const ObjMaterialColours* objColours, float (&colour)[4]) {
    const std::string name = material.GetName().C_Str();
    if (name.empty() || name == MadeUpMaterialName ||
        (objColours && objColours->materialsWithColour.count(name) == 0)) {
        return false;
    }
    aiColor4D found;
    if (material.Get(AI_MATKEY_BASE_COLOR, found) != AI_SUCCESS &&
        material.Get(AI_MATKEY_COLOR_DIFFUSE, found) != AI_SUCCESS) {
        return false;
    }
    const float components[4] = {found.r, found.g, found.b, found.a};
    std::memcpy(colour, components, sizeof colour);
    return true;
}

std::string NameElement(const aiMesh& mesh, unsigned meshIndex) {
    const std::string name = mesh.mName.C_Str();
    return name.empty() || name == MadeUpMeshName ? "mesh " + std::to_string(meshIndex + 1) : "mesh '" + name + "'";
}

bool CheckVertexColours(const MeshContext& context, std::string& error) {
    for (unsigned i = 0; i < context.mesh.mNumVertices; ++i) {
        const aiColor4D& c = context.mesh.mColors[0][i];
        for (float component : {c.r, c.g, c.b, c.a}) {
            if (!(component >= 0.0f && component <= 1.0f)) {
                error = context.path + ": " + context.element + ", vertex " + std::to_string(i + 1) +
                        ": a colour component is outside 0 to 1";
                return false;
            }
        }
    }
    return true;
}

MeshVertex MakeVertex(const MeshContext& context, unsigned index) {
    const aiVector3D position = context.placement * context.mesh.mVertices[index];
    MeshVertex vertex;
    vertex.x = position.x;
    vertex.y = position.y;
    vertex.z = position.z;
    float colour[4];
    if (context.hasUniformColour) {
        std::memcpy(colour, context.uniformColour, sizeof colour);
    } else {
        const aiColor4D& c = context.mesh.mColors[0][index];
        const float components[4] = {c.r, c.g, c.b, c.a};
        std::memcpy(colour, components, sizeof colour);
    }
    vertex.red = ColourComponentToByte(colour[0]);
    vertex.green = ColourComponentToByte(colour[1]);
    vertex.blue = ColourComponentToByte(colour[2]);
    vertex.alpha = ColourComponentToByte(colour[3]);
    return vertex;
}

uint32_t AddVertex(const MeshVertex& vertex, MeshBuilder& builder) {
    VertexKey key;
    std::memcpy(key.data(), &vertex.x, 4);
    std::memcpy(key.data() + 4, &vertex.y, 4);
    std::memcpy(key.data() + 8, &vertex.z, 4);
    const uint8_t colour[4] = {vertex.red, vertex.green, vertex.blue, vertex.alpha};
    std::memcpy(key.data() + 12, colour, 4);
    const auto found = builder.recordOfVertex.find(key);
    if (found != builder.recordOfVertex.end()) {
        return found->second;
    }
    const uint32_t record = static_cast<uint32_t>(builder.mesh.vertices.size());
    builder.mesh.vertices.push_back(vertex);
    builder.recordOfVertex.emplace(key, record);
    return record;
}

aiVector3D PolygonNormal(const aiMesh& mesh, const aiFace& face) {
    aiVector3D normal(0.0f, 0.0f, 0.0f);
    for (unsigned i = 0; i < face.mNumIndices; ++i) {
        const aiVector3D& a = mesh.mVertices[face.mIndices[i]];
        const aiVector3D& b = mesh.mVertices[face.mIndices[(i + 1) % face.mNumIndices]];
        normal += aiVector3D((a.y - b.y) * (a.z + b.z), (a.z - b.z) * (a.x + b.x), (a.x - b.x) * (a.y + b.y));
    }
    return normal;
}

// A fan triangle that faces against its polygon shows that the fan folds over.
bool FanFoldsOver(const aiMesh& mesh, const aiFace& face) {
    const aiVector3D normal = PolygonNormal(mesh, face);
    const aiVector3D& first = mesh.mVertices[face.mIndices[0]];
    for (unsigned i = 1; i + 1 < face.mNumIndices; ++i) {
        const aiVector3D side = mesh.mVertices[face.mIndices[i]] - first;
        const aiVector3D next = mesh.mVertices[face.mIndices[i + 1]] - first;
        if ((side ^ next) * normal < 0.0f) {
            return true;
        }
    }
    return false;
}

std::string NameFace(const MeshContext& context, unsigned faceIndex) {
    return context.path + ": " + context.element + ", face " + std::to_string(faceIndex + 1);
}

// Not every reader checks the file's indices.
bool CheckCorners(const MeshContext& context, unsigned faceIndex, std::string& error) {
    const aiFace& face = context.mesh.mFaces[faceIndex];
    for (unsigned i = 0; i < face.mNumIndices; ++i) {
        if (face.mIndices[i] >= context.mesh.mNumVertices) {
            error = NameFace(context, faceIndex) + ": corner " + std::to_string(i + 1) + " names vertex " +
                    std::to_string(face.mIndices[i] + 1) + ", but the mesh has " +
                    std::to_string(context.mesh.mNumVertices);
            return false;
        }
    }
    return true;
}

bool AddFace(const MeshContext& context, unsigned faceIndex, MeshBuilder& builder, std::string& error) {
    const aiFace& face = context.mesh.mFaces[faceIndex];
    if (!CheckCorners(context, faceIndex, error)) {
        return false;
    }
    if (face.mNumIndices < 3) {
        error = NameFace(context, faceIndex) + ": a line or a point, which the game cannot draw";
        return false;
    }
    if (face.mNumIndices > MaxPolygonCorners) {
        error = NameFace(context, faceIndex) + ": a polygon of " + std::to_string(face.mNumIndices) +
                " corners, more than the " + std::to_string(MaxPolygonCorners) +
                " the builder takes; let the exporter triangulate it";
        return false;
    }
    if (face.mNumIndices > 3 && FanFoldsOver(context.mesh, face)) {
        error = NameFace(context, faceIndex) + ": the polygon is not convex; let the exporter triangulate it";
        return false;
    }
    // Under a mirroring placement, swapping two corners keeps the front where it was.
    const bool swap = context.mirrored;
    const uint32_t first = AddVertex(MakeVertex(context, face.mIndices[0]), builder);
    for (unsigned i = 1; i + 1 < face.mNumIndices; ++i) {
        const uint32_t second = AddVertex(MakeVertex(context, face.mIndices[i]), builder);
        const uint32_t third = AddVertex(MakeVertex(context, face.mIndices[i + 1]), builder);
        builder.mesh.indices.insert(builder.mesh.indices.end(),
                                    {first, swap ? third : second, swap ? second : third});
    }
    return true;
}

struct SceneContext {
    const std::string& path;
    const aiScene& scene;
    const ImportSettings& settings;
    const ObjMaterialColours* objColours;  // for an OBJ: what its libraries give
};

const aiMaterial* MaterialOf(const aiScene& scene, const aiMesh& mesh) {
    return mesh.mMaterialIndex < scene.mNumMaterials ? scene.mMaterials[mesh.mMaterialIndex] : nullptr;
}

// The mesh's vertex colours, else its material's colour, else the default colour.
bool ChooseColours(const SceneContext& scene, MeshContext& context, std::string& error) {
    context.hasUniformColour = !context.mesh.HasVertexColors(0);
    if (!context.hasUniformColour) {
        return CheckVertexColours(context, error);
    }
    const aiMaterial* material = MaterialOf(scene.scene, context.mesh);
    if (material && FindMaterialColour(*material, scene.objColours, context.uniformColour)) {
        return true;
    }
    if (scene.settings.hasDefaultColour) {
        std::memcpy(context.uniformColour, scene.settings.defaultColour, sizeof context.uniformColour);
        return true;
    }
    error = scene.path + ": " + context.element +
            " has no vertex colours and its material gives no colour; name one in " + scene.settings.path +
            " as: default-colour red green blue";
    return false;
}

std::string FormatPosition(const aiVector3D& position) {
    return "(" + FormatFloat(position.x) + ", " + FormatFloat(position.y) + ", " + FormatFloat(position.z) + ")";
}

bool IsPositionValid(const aiVector3D& position) {
    return IsMeshCoordinateValid(position.x) && IsMeshCoordinateValid(position.y) &&
           IsMeshCoordinateValid(position.z);
}

// Every position must be a number, and where the game will draw it, one the mesh file holds.
bool CheckPositions(const MeshContext& context, std::string& error) {
    for (unsigned i = 0; i < context.mesh.mNumVertices; ++i) {
        const aiVector3D& position = context.mesh.mVertices[i];
        const aiVector3D placed = context.placement * position;
        const std::string vertex = context.path + ": " + context.element + ", vertex " + std::to_string(i + 1);
        if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z)) {
            error = vertex + ": the position " + FormatPosition(position) + " is not a number";
            return false;
        }
        if (!IsPositionValid(placed)) {
            error = vertex + ": placed at " + FormatPosition(placed) + ", but a mesh file holds coordinates from -" +
                    FormatFloat(MeshMaxCoordinate) + " to " + FormatFloat(MeshMaxCoordinate);
            return false;
        }
    }
    return true;
}

bool AddMesh(const SceneContext& scene, unsigned meshIndex, const aiMatrix4x4& placement, MeshBuilder& builder,
             std::string& error) {
    if (meshIndex >= scene.scene.mNumMeshes) {
        error = scene.path + ": a node names mesh " + std::to_string(meshIndex + 1) + ", but the model has " +
                std::to_string(scene.scene.mNumMeshes);
        return false;
    }
    const aiMesh& source = *scene.scene.mMeshes[meshIndex];
    MeshContext context = {scene.path, source, NameElement(source, meshIndex), placement,
                           placement.Determinant() < 0.0f, false, {}};
    if (!CheckPositions(context, error) || !ChooseColours(scene, context, error)) {
        return false;
    }
    for (unsigned face = 0; face < source.mNumFaces; ++face) {
        if (!AddFace(context, face, builder, error)) {
            return false;
        }
    }
    return true;
}

// Counted before anything is built, so that refusing costs a walk of the nodes only.
bool CheckPlacedVertices(const SceneContext& scene, std::string& error) {
    uint64_t placed = 0;
    std::vector<const aiNode*> pending = {scene.scene.mRootNode};
    while (!pending.empty()) {
        const aiNode* node = pending.back();
        pending.pop_back();
        for (unsigned i = 0; i < node->mNumMeshes; ++i) {
            placed += node->mMeshes[i] < scene.scene.mNumMeshes ? scene.scene.mMeshes[node->mMeshes[i]]->mNumVertices : 0;
        }
        pending.insert(pending.end(), node->mChildren, node->mChildren + node->mNumChildren);
    }
    if (placed > MaxPlacedVertices) {
        error = scene.path + ": its nodes place more than " + std::to_string(MaxPlacedVertices) +
                " vertices, the most the builder takes";
        return false;
    }
    return true;
}

struct PendingNode {
    const aiNode* node;
    aiMatrix4x4 parentPlacement;
};

// Depth first, parents before children, on a stack of its own: however deep a model nests
// its nodes, the builder's call stack stays as it is. Children go on in reverse so that they
// come off in order, which keeps the faces, and so the vertex numbering, in file order.
bool AddNodes(const SceneContext& scene, MeshBuilder& builder, std::string& error) {
    std::vector<PendingNode> pending = {{scene.scene.mRootNode, aiMatrix4x4()}};
    while (!pending.empty()) {
        const PendingNode next = pending.back();
        pending.pop_back();
        const aiMatrix4x4 placement = next.parentPlacement * next.node->mTransformation;
        for (unsigned i = 0; i < next.node->mNumMeshes; ++i) {
            if (!AddMesh(scene, next.node->mMeshes[i], placement, builder, error)) {
                return false;
            }
        }
        for (unsigned i = next.node->mNumChildren; i-- > 0;) {
            pending.push_back({next.node->mChildren[i], placement});
        }
    }
    return true;
}

}  // namespace

bool ImportModel(const std::string& path, MeshData& mesh, std::vector<std::string>& warnings, std::string& error) {
    ImportSettings settings;
    ObjMaterialColours objColours;
    const bool isObj = SuffixOf(path) == ".obj";
    if (!ReadImportSettings(path, settings, error) || (isObj && !CheckObjFile(path, objColours, warnings, error)) ||
        !CheckModelLimits(path, error)) {
        return false;
    }
    Assimp::Importer importer;
    ConfinedFileSystem* files = new ConfinedFileSystem(path);  // the importer deletes it
    importer.SetIOHandler(files);
    const aiScene* scene = importer.ReadFile(path, 0);
    if (!files->GetRefusal().empty()) {
        error = files->GetRefusal();
        return false;
    }
    if (!scene || (scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE) || !scene->mRootNode) {
        error = path + ": cannot be read as " + FormatNameOf(path);
        return false;
    }
    MeshBuilder builder;
    const SceneContext context = {path, *scene, settings, isObj ? &objColours : nullptr};
    if (!CheckPlacedVertices(context, error) || !AddNodes(context, builder, error)) {
        return false;
    }
    if (builder.mesh.indices.empty()) {
        error = path + ": the model has no faces";
        return false;
    }
    mesh = builder.mesh;
    return true;
}
