#include "ModelImport.h"

#include "Inspect.h"
#include "MeshCheck.h"
#include "MessageText.h"
#include "ModelFormats.h"
#include "Files.h"
#include "TextLines.h"
#include "Texture/BaseColourBake.h"

#include <assimp/material.h>
#include <assimp/scene.h>

#include "Graphics/DataFormats.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <vector>

namespace {

// The names assimp gives what it makes up: the material of faces that have none, the mesh
// of a file whose objects have no names.
constexpr const char* MadeUpMaterialName = "DefaultMaterial";
constexpr const char* MadeUpMeshName = "defaultobject";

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
    bool mirrored;                                            // the placement turns the corners' order round
    bool linearVertexColours;                                 // as the format defines them
    bool hasUniformColour;                                    // false when the vertices carry their colours
    MeshVertex uniformColour;                                 // its colour bytes
    const std::vector<CornerColour>* bakedColours = nullptr;  // each vertex's, from the image
};

using VertexKey = std::array<uint8_t, 16>;

struct MeshBuilder {
    MeshData mesh;
    std::map<VertexKey, uint32_t> recordOfVertex;
    std::vector<MeshPart> parts;  // each placement of a mesh that has faces
    // The colours that an image gives each vertex of a mesh, by the mesh's index: made once,
    // however many nodes place the mesh.
    std::map<unsigned, std::vector<CornerColour>> bakedColoursOf;
};

std::string SettingsPathOf(const std::string& modelPath) {
    return std::filesystem::path(modelPath).replace_extension(ImportSettingsSuffix).generic_string();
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

void SetColourBytes(const float (&colour)[4], bool linear, MeshVertex& vertex) {
    uint8_t (*const toByte)(float) = linear ? LinearColourComponentToByte : ColourComponentToByte;
    vertex.red = toByte(colour[0]);
    vertex.green = toByte(colour[1]);
    vertex.blue = toByte(colour[2]);
    vertex.alpha = ColourComponentToByte(colour[3]);  // coverage, never a light intensity
}

// How opaque a material is, where it says so apart from its colour: the opacity that the
// reader gives (FBX "Opacity", or what "TransparentColor" and "TransparencyFactor" leave;
// COLLADA's <transparent> and <transparency> under their opaque mode; MTL "d", else 1 -
// "Tr"), else 1 - FBX's "TransparencyFactor" given alone. Out of 0 to 1 it is clamped, as
// colours are.
bool FindMaterialOpacity(const aiMaterial& material, float& opacity) {
    float transparency = 0.0f;
    if (material.Get(AI_MATKEY_OPACITY, opacity) != AI_SUCCESS) {
        if (material.Get(AI_MATKEY_TRANSPARENCYFACTOR, transparency) != AI_SUCCESS) {
            return false;
        }
        opacity = 1.0f - transparency;
    }
    return !std::isnan(opacity);
}

// glTF's base colour holds its alpha. The other formats' diffuse colours hold none (the
// reader makes it 1), or in COLLADA one that the format does not blend with: their opacity
// is the alpha where they give one, else the colour's own.
bool FindMaterialColour(const aiMaterial& material, MeshVertex& colour) {
    const std::string name = material.GetName().C_Str();
    if (name.empty() || name == MadeUpMaterialName) {
        return false;
    }
    aiColor4D found;
    float opacity = 1.0f;
    if (material.Get(AI_MATKEY_BASE_COLOR, found) != AI_SUCCESS) {
        if (material.Get(AI_MATKEY_COLOR_DIFFUSE, found) != AI_SUCCESS) {
            return false;
        }
        found.a = FindMaterialOpacity(material, opacity) ? opacity : found.a;
    }
    SetColourBytes({found.r, found.g, found.b, found.a}, true, colour);
    return true;
}

std::string NameElement(const aiMesh& mesh, unsigned meshIndex) {
    const std::string name = mesh.mName.C_Str();
    return name.empty() || name == MadeUpMeshName ? "mesh " + std::to_string(meshIndex + 1)
                                                  : "mesh '" + ShowName(name) + "'";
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
    MeshVertex vertex = context.uniformColour;
    if (context.bakedColours) {
        const CornerColour& baked = (*context.bakedColours)[index];
        vertex.red = baked.red;
        vertex.green = baked.green;
        vertex.blue = baked.blue;
        vertex.alpha = baked.alpha;
    } else if (!context.hasUniformColour) {
        const aiColor4D& c = context.mesh.mColors[0][index];
        SetColourBytes({c.r, c.g, c.b, c.a}, context.linearVertexColours, vertex);
    }
    vertex.x = position.x;
    vertex.y = position.y;
    vertex.z = position.z;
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
    if (face.mNumIndices > MaxFaceCorners) {
        error = NameFace(context, faceIndex) + ": a face of " + std::to_string(face.mNumIndices) +
                " corners, more than the " + std::to_string(MaxFaceCorners) +
                " a face may have; let the exporter triangulate it";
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
    const std::map<unsigned, BaseColourTexture>& textureOfMaterial;
    const ImportSettings& settings;
    const ModelFormat& format;
    std::vector<std::string>& warnings;
};

const aiMaterial* MaterialOf(const aiScene& scene, const aiMesh& mesh) {
    return mesh.mMaterialIndex < scene.mNumMaterials ? scene.mMaterials[mesh.mMaterialIndex] : nullptr;
}

const BaseColourTexture* TextureOf(const SceneContext& scene, const aiMesh& mesh) {
    const auto found = scene.textureOfMaterial.find(mesh.mMaterialIndex);
    return found == scene.textureOfMaterial.end() ? nullptr : &found->second;
}

bool IsFactorValid(const float (&factor)[4]) {
    return std::all_of(factor, factor + 4, [](float f) { return f >= 0.0f && f <= 1.0f; });
}

// The texture coordinates of each triangle's corners, three a triangle, as the faces fan.
std::vector<TextureCoordinate> TriangleCorners(const aiMesh& mesh, const aiVector3D* coordinates) {
    std::vector<TextureCoordinate> corners;
    for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
        const aiFace& face = mesh.mFaces[f];
        const bool inRange = std::all_of(face.mIndices, face.mIndices + face.mNumIndices,
                                         [&](unsigned i) { return i < mesh.mNumVertices; });
        for (unsigned i = 1; inRange && i + 1 < face.mNumIndices; ++i) {
            for (unsigned corner : {face.mIndices[0], face.mIndices[i], face.mIndices[i + 1]}) {
                corners.push_back({coordinates[corner].x, coordinates[corner].y});
            }
        }
    }
    return corners;
}

// Each vertex (one corner's attributes, as every reader gives them) takes the image's colour
// at its texture coordinate; the build names the image, and warns once where the mesh is too
// coarse to show much of it.
bool BakeMeshTexture(const SceneContext& scene, unsigned meshIndex, const BaseColourTexture& texture,
                     MeshContext& context, MeshBuilder& builder, std::string& error) {
    const auto baked = builder.bakedColoursOf.find(meshIndex);
    if (baked != builder.bakedColoursOf.end()) {
        context.bakedColours = &baked->second;
        return true;
    }
    const std::string subject = scene.path + ": " + context.element;
    const aiVector3D* coordinates = texture.coordinateSet < AI_MAX_NUMBER_OF_TEXTURECOORDS
                                        ? context.mesh.mTextureCoords[texture.coordinateSet]
                                        : nullptr;
    if (!coordinates) {
        error = subject + " takes its colour from the image '" + texture.name +
                "', but has no texture coordinates to read it by (set " + std::to_string(texture.coordinateSet) + ")";
        return false;
    }
    if (!IsFactorValid(texture.factor)) {
        error =
            subject + ": its material's factor for the image '" + texture.name + "' is not four numbers from 0 to 1";
        return false;
    }
    std::vector<TextureCoordinate> vertexCoordinates;
    for (unsigned i = 0; i < context.mesh.mNumVertices; ++i) {
        vertexCoordinates.push_back({coordinates[i].x, coordinates[i].y});
    }
    std::vector<CornerColour>& colours = builder.bakedColoursOf[meshIndex];
    colours = BakeBaseColour(texture.image, texture.sampling, texture.factor, vertexCoordinates);
    context.bakedColours = &colours;
    builder.mesh.colourNotes.push_back(context.element + " has the colours of the image '" + texture.name +
                                       "' at its corners");
    if (ImageIsFinerThanMesh(texture.image, texture.sampling, TriangleCorners(context.mesh, coordinates))) {
        scene.warnings.push_back(subject + " shows the image '" + texture.name +
                                 "' only at its corners, and the image is much finer than the mesh; subdivide "
                                 "the mesh before export, or bake the image into a colour attribute");
    }
    return true;
}

// The mesh's vertex colours, else its material's image, else its material's colour, else the
// default colour.
bool ChooseColours(const SceneContext& scene, unsigned meshIndex, MeshContext& context, MeshBuilder& builder,
                   std::string& error) {
    context.hasUniformColour = !context.mesh.HasVertexColors(0);
    if (!context.hasUniformColour) {
        return CheckVertexColours(context, error);
    }
    const BaseColourTexture* texture = TextureOf(scene, context.mesh);
    if (texture) {
        return BakeMeshTexture(scene, meshIndex, *texture, context, builder, error);
    }
    const aiMaterial* material = MaterialOf(scene.scene, context.mesh);
    if (material && FindMaterialColour(*material, context.uniformColour)) {
        return true;
    }
    if (scene.settings.hasDefaultColour) {
        SetColourBytes(scene.settings.defaultColour, false, context.uniformColour);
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
    MeshContext context = {scene.path,
                           source,
                           NameElement(source, meshIndex),
                           placement,
                           placement.Determinant() < 0.0f,
                           scene.format.linearVertexColours,
                           false,
                           {}};
    if (!CheckPositions(context, error) || !ChooseColours(scene, meshIndex, context, builder, error)) {
        return false;
    }
    const size_t firstIndex = builder.mesh.indices.size();
    for (unsigned face = 0; face < source.mNumFaces; ++face) {
        if (!AddFace(context, face, builder, error)) {
            return false;
        }
    }
    if (source.mNumFaces > 0) {
        builder.parts.push_back({context.element, firstIndex, builder.mesh.indices.size() - firstIndex});
    }
    return true;
}

// What the nodes place, counted over every placement of every mesh.
struct PlacedCounts {
    uint64_t nodes = 0;
    uint64_t vertices = 0;
    uint64_t corners = 0;
    uint64_t triangles = 0;
};

// Far beyond every budget, and never wrapping round: a count past every budget is refused
// whatever its exact value.
uint64_t AddCounts(uint64_t count, uint64_t more) {
    return count + std::min(more, UINT64_MAX / 2 - std::min(count, UINT64_MAX / 2));
}

PlacedCounts CountMesh(const aiMesh& mesh) {
    PlacedCounts counts;
    counts.vertices = mesh.mNumVertices;
    for (unsigned face = 0; face < mesh.mNumFaces; ++face) {
        const unsigned corners = mesh.mFaces[face].mNumIndices;
        counts.corners += corners;
        counts.triangles += corners > 2 ? corners - 2 : 0;
    }
    return counts;
}

// Each mesh's faces are counted once, however often the nodes place it.
PlacedCounts CountPlacedElements(const aiScene& scene) {
    std::vector<PlacedCounts> ofMesh;
    for (unsigned i = 0; i < scene.mNumMeshes; ++i) {
        ofMesh.push_back(CountMesh(*scene.mMeshes[i]));
    }
    PlacedCounts placed;
    std::vector<const aiNode*> pending = {scene.mRootNode};
    while (!pending.empty()) {
        const aiNode* node = pending.back();
        pending.pop_back();
        ++placed.nodes;
        for (unsigned i = 0; i < node->mNumMeshes; ++i) {
            if (node->mMeshes[i] < scene.mNumMeshes) {  // else refused by name when the mesh is added
                const PlacedCounts& mesh = ofMesh[node->mMeshes[i]];
                placed.vertices = AddCounts(placed.vertices, mesh.vertices);
                placed.corners = AddCounts(placed.corners, mesh.corners);
                placed.triangles = AddCounts(placed.triangles, mesh.triangles);
            }
        }
        pending.insert(pending.end(), node->mChildren, node->mChildren + node->mNumChildren);
    }
    return placed;
}

struct Budget {
    uint64_t PlacedCounts::*count;
    uint64_t most;
    const char* counted;
    const char* holder;  // "the mesh would have N triangles, more than the M a mesh may have"
};

const Budget PlacementBudgets[] = {
    {&PlacedCounts::nodes, MaxModelNodes, "nodes", "model"},
    {&PlacedCounts::triangles, MaxMeshTriangles, "triangles", "mesh"},
    {&PlacedCounts::corners, MaxMeshCorners, "face corners", "mesh"},
    {&PlacedCounts::vertices, MaxPlacedVertices, "placed vertices", "mesh"},
};

// Counted before anything is built, so that refusing costs a walk of the nodes and one of
// each mesh's faces only, whatever the nodes make of them.
bool CheckPlacementBudgets(const SceneContext& scene, std::string& error) {
    const PlacedCounts placed = CountPlacedElements(scene.scene);
    for (const Budget& budget : PlacementBudgets) {
        if (placed.*budget.count > budget.most) {
            error = scene.path + ": the " + budget.holder + " would have " + std::to_string(placed.*budget.count) +
                    " " + budget.counted + ", more than the " + std::to_string(budget.most) + " a " + budget.holder +
                    " may have";
            return false;
        }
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
bool AddNodes(const SceneContext& scene, const aiMatrix4x4& rootPlacement, MeshBuilder& builder, std::string& error) {
    std::vector<PendingNode> pending = {{scene.scene.mRootNode, rootPlacement}};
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

bool CheckModelBytes(const std::string& path, const ModelFormat& format, const ByteBlock& bytes, std::string& error) {
    const std::string problem = format.check ? format.check(bytes) : std::string();
    if (!problem.empty()) {
        error = path + ": " + problem;
    }
    return problem.empty();
}

}  // namespace

bool ImportModel(const std::string& path, MeshData& mesh, std::vector<std::string>& warnings, std::string& error) {
    const ModelFormat* format = FindModelFormat(path);
    if (!format) {
        error = path + ": not a model format that the builder reads";
        return false;
    }
    ImportSettings settings;
    ByteBlock bytes;
    ReadModel model;
    // The source is read once: its format's checks and its reader take these bytes.
    const bool read = ReadImportSettings(path, settings, error) && ReadBinaryFile(path, bytes, error) &&
                      CheckModelBytes(path, *format, bytes, error) && format->read(path, bytes, model, warnings, error);
    const std::vector<std::string> fileWarnings = TakeFileWarnings();  // about what it read, even in vain
    warnings.insert(warnings.end(), fileWarnings.begin(), fileWarnings.end());
    for (const auto& [material, texture] : model.textureOfMaterial) {
        if (!texture.path.empty()) {
            mesh.imageFiles.push_back(texture.path);
        }
    }
    if (!read) {
        return false;
    }
    MeshBuilder builder;
    const SceneContext context = {path, *model.scene, model.textureOfMaterial, settings, *format, warnings};
    if (!CheckPlacementBudgets(context, error) || !AddNodes(context, model.rootPlacement, builder, error)) {
        return false;
    }
    if (builder.mesh.indices.empty()) {
        error = path + ": the model has no faces";
        return false;
    }
    if (!CheckMeshResult(path, builder.mesh, builder.parts, error)) {
        return false;
    }
    builder.mesh.imageFiles = mesh.imageFiles;
    mesh = builder.mesh;
    return true;
}
