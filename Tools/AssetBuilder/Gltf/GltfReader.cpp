/*
 * Turns a glTF model into an assimp scene: a mesh for each primitive, the file's materials, and
 * the node tree of the chosen scene. The nodes are first read as plain numbers and shown to form
 * trees of bounded depth and size, because the later walks have no check of their own against
 * cycles. Materials and their textures come next, since a primitive needs its texture's coordinate
 * set. The nodes then pull in the meshes they name, so a mesh that no node of the scene places is
 * never read. The first failure ends the read.
 */
#include "GltfReader.h"

#include "GltfAccessors.h"
#include "GltfDraco.h"
#include "GltfFile.h"
#include "GltfTextures.h"
#include "MeshData.h"
#include "MessageText.h"
#include "ModelFormats.h"

#include <assimp/material.h>

#include <map>

namespace {

// The order gives glTF's own mode numbers, from Points at 0 to TriangleFan at 6. ReadPrimitive
// relies on it twice: TriangleFan is the highest mode accepted, and whatever lies below Triangles
// is points or lines.
enum PrimitiveMode : uint64_t { Points, Lines, LineLoop, LineStrip, Triangles, TriangleStrip, TriangleFan };

// Returns false in every case, so that a caller can set the message and fail in one return
// statement.
bool Refuse(const GltfFile& file, const std::string& what, std::string& error) {
    error = file.path + ": " + what;
    return false;
}

// A member that is not an array counts as missing, so callers need to test only for nullptr.
const Json* FindArray(const GltfFile& file, const char* name) {
    const Json* array = FindMember(file.document, name);
    return array && array->is_array() ? array : nullptr;
}

// 0 when the array is missing, so a test of an index against it then refuses every index.
size_t CountOf(const GltfFile& file, const char* name) {
    return ArrayLength(FindArray(file, name));
}

const std::string DeeperThanTheLimit = "deeper than " + std::to_string(MaxModelNesting) + " levels";
// Marks a node that no node lists as its child, which is what a scene's root has to be.
constexpr uint32_t NoParent = UINT32_MAX;

// Each node's children, as node numbers the file has.
bool ReadChildren(const GltfFile& file, std::vector<std::vector<uint32_t>>& children, std::string& error) {
    const Json* nodes = FindArray(file, "nodes");
    // Without a nodes array this is size 0, and the loop that dereferences `nodes` does not run.
    children.resize(ArrayLength(nodes));
    for (size_t node = 0; node < children.size(); ++node) {
        const Json* list = FindMember((*nodes)[node], "children");
        for (size_t i = 0; i < ArrayLength(list); ++i) {
            uint64_t child = 0;
            // The bound of UINT32_MAX keeps the narrowing below from changing the number.
            if (!IsWholeNumber((*list)[i], UINT32_MAX, child)) {
                return Refuse(file, "glTF node " + std::to_string(node) + "'s children are not node numbers", error);
            }
            // With 3 nodes the numbers 0 to 2 pass and 3 is refused. Later steps index their
            // vectors by these numbers without checking again.
            if (child >= children.size()) {
                return Refuse(file,
                              "glTF node " + std::to_string(node) + " names child " + std::to_string(child) +
                                  ", but the file has " + std::to_string(children.size()) + " nodes",
                              error);
            }
            children[node].push_back(static_cast<uint32_t>(child));
        }
    }
    return true;
}

// Every node has one parent at most and lies at most MaxModelNesting levels deep; found in one
// pass over the nodes, each node's depth worked out once, without recursion.
std::string FindNodeTreeProblem(const std::vector<std::vector<uint32_t>>& children, std::vector<uint32_t>& parentOf) {
    const uint32_t nodeCount = static_cast<uint32_t>(children.size());
    parentOf.assign(nodeCount, NoParent);
    for (uint32_t node = 0; node < nodeCount; ++node) {
        for (uint32_t child : children[node]) {
            // A child that one node lists twice is caught here too, as its parent is already set
            // the second time.
            if (parentOf[child] != NoParent) {
                return "glTF node " + std::to_string(child) + " is a child of two nodes";
            }
            parentOf[child] = node;
        }
    }
    // A root has depth 1, which leaves 0 free to mean unknown.
    std::vector<uint32_t> depthOf(nodeCount, 0);  // 0: not worked out yet
    std::vector<bool> onPath(nodeCount, false);
    std::vector<uint32_t> path;
    for (uint32_t start = 0; start < nodeCount; ++start) {
        path.clear();
        uint32_t node = start;
        // Climbs from `start` towards its root and stops at a node whose depth is known, at a
        // root, or at a node this same climb has already passed. Nodes with a known depth are not
        // climbed again, which keeps the whole search to one visit for each node.
        while (depthOf[node] == 0) {
            // With one parent each, nodes in a cycle lead back to themselves: if 0 and 1 list each
            // other, the climb from 0 goes to 1 and then meets 0 still marked.
            if (onPath[node]) {
                return "glTF node " + std::to_string(node) + " is its own ancestor";
            }
            onPath[node] = true;
            path.push_back(node);
            if (parentOf[node] == NoParent) {
                break;
            }
            node = parentOf[node];
        }
        // The climb ended either at a node of known depth, which lies outside the path and gives
        // the base, or at a root, which is itself the last of the path and is counted from 0.
        const uint32_t depthAbove = depthOf[node] != 0 && !onPath[node] ? depthOf[node] : 0;
        // Goes from the top of the path down to `start`. If 2 is the parent of 1 and 1 of 0, the
        // climb from 0 gives the path 0, 1, 2 and the depths 3, 2, 1; a path of two below a node
        // of depth 4 gets 6 and 5.
        for (size_t i = path.size(); i-- > 0;) {
            depthOf[path[i]] = depthAbove + static_cast<uint32_t>(path.size() - i);
            // The mark belongs to one climb only. Left set, it would make a later climb take a
            // finished node for one of its own.
            onPath[path[i]] = false;
        }
        // `start` is the deepest node of its path, and every node is `start` once, so testing it
        // alone covers them all.
        if (depthOf[start] > static_cast<uint32_t>(MaxModelNesting)) {
            return "glTF node " + std::to_string(start) + " lies " + DeeperThanTheLimit + " in the node tree";
        }
    }
    return std::string();
}

// The scene's root nodes: each a node without a parent, named once.
bool FindRootNodes(const GltfFile& file, const std::vector<uint32_t>& parentOf, std::vector<uint32_t>& roots,
                   std::string& error) {
    const Json* scenes = FindArray(file, "scenes");
    const Json* chosen = FindMember(file.document, "scene");
    // Stays 0 when the file names no scene, so the first one is used.
    uint64_t sceneIndex = 0;
    if (chosen && !IsWholeNumber(*chosen, UINT64_MAX, sceneIndex)) {
        return Refuse(file, "its scene is not a scene number", error);
    }
    if (!scenes || sceneIndex >= scenes->size()) {
        return Refuse(file, "it has no scene " + std::to_string(sceneIndex) + " to place its nodes by", error);
    }
    // A scene without nodes gives no roots and is not refused here; MakeNodes then makes a bare
    // root.
    const Json* nodes = FindMember((*scenes)[static_cast<size_t>(sceneIndex)], "nodes");
    std::vector<bool> named(parentOf.size(), false);
    for (size_t i = 0; i < ArrayLength(nodes); ++i) {
        uint64_t node = 0;
        if (!IsWholeNumber((*nodes)[i], UINT32_MAX, node) || node >= parentOf.size()) {
            return Refuse(file, "its scene " + std::to_string(sceneIndex) + " names a node the file does not have",
                          error);
        }
        // A node that is a child, or that is named before, would enter the tree twice. A node
        // already named has no parent, so the message can choose by `named` alone.
        if (parentOf[node] != NoParent || named[node]) {
            return Refuse(
                file,
                "its scene " + std::to_string(sceneIndex) + " names glTF node " + std::to_string(node) +
                    (named[node] ? " twice" : ", which is a child of glTF node " + std::to_string(parentOf[node])),
                error);
        }
        named[node] = true;
        roots.push_back(static_cast<uint32_t>(node));
    }
    return true;
}

// glTF's matrices are column by column; assimp's are row by row.
bool ReadNodeTransform(const GltfFile& file, uint32_t index, const Json& node, aiMatrix4x4& transform,
                       std::string& error) {
    const std::string item = "glTF node " + std::to_string(index);
    double values[16] = {};
    // A matrix takes precedence: the function returns before it looks at translation, rotation or
    // scale.
    if (const Json* matrix = FindMember(node, "matrix")) {
        if (!IsNumberArray(*matrix, 16, values)) {
            return Refuse(file, item + "'s matrix is not 16 numbers", error);
        }
        for (unsigned row = 0; row < 4; ++row) {
            for (unsigned column = 0; column < 4; ++column) {
                // Swaps rows and columns: the x of the translation, values[12], is column 3 and
                // row 0, and so lands in transform[0][3].
                transform[row][column] = static_cast<float>(values[column * 4 + row]);
            }
        }
        return true;
    }
    double translation[3] = {0, 0, 0};
    double rotation[4] = {0, 0, 0, 1};  // x, y, z, w
    double scale[3] = {1, 1, 1};
    // A part that is missing keeps its default above, and a node with none of the three gets the
    // identity.
    const Json* given[3] = {FindMember(node, "translation"), FindMember(node, "rotation"), FindMember(node, "scale")};
    if ((given[0] && !IsNumberArray(*given[0], 3, translation)) ||
        (given[1] && !IsNumberArray(*given[1], 4, rotation)) || (given[2] && !IsNumberArray(*given[2], 3, scale))) {
        return Refuse(file, item + "'s translation, rotation or scale is not 3, 4 or 3 numbers", error);
    }
    const aiVector3D scaling(static_cast<float>(scale[0]), static_cast<float>(scale[1]), static_cast<float>(scale[2]));
    // assimp's quaternion takes w first, while glTF stores it last, hence rotation[3] in front.
    const aiQuaternion turn(static_cast<float>(rotation[3]), static_cast<float>(rotation[0]),
                            static_cast<float>(rotation[1]), static_cast<float>(rotation[2]));
    const aiVector3D position(static_cast<float>(translation[0]), static_cast<float>(translation[1]),
                              static_cast<float>(translation[2]));
    // Applies the scale first, then the rotation, then the translation, which is the order glTF
    // defines.
    transform = aiMatrix4x4(scaling, turn, position);
    return true;
}

// What the walk over the nodes gathers. A mesh's place in `meshes` is its number in the finished
// scene, so meshes may only be appended once nodes refer to them. The texture map is a reference
// and must outlive this.
struct SceneParts {
    const std::map<unsigned, BaseColourTexture>& textureOfMaterial;
    std::vector<std::unique_ptr<aiMesh>> meshes;
    std::map<uint64_t, std::pair<unsigned, unsigned>> meshesOf;  // a glTF mesh's first mesh and count
};

// A name that is missing, empty or not a string becomes the mesh's place in the file, such as
// "meshes[2]", so that messages can still point to it.
std::string NameMesh(const Json& mesh, uint64_t index) {
    const Json* name = FindMember(mesh, "name");
    return name && name->is_string() && !name->get<std::string>().empty() ? name->get<std::string>()
                                                                          : "meshes[" + std::to_string(index) + "]";
}

bool IsPositionComponent(const GltfAccessor& accessor) {
    return accessor.component != GltfComponent::UnsignedInt;  // FLOAT, or 8- and 16-bit integers
}

// Integers count as colours only when normalized, where an unsigned byte of 255 means 1.0; without
// that flag the value would be 255 itself.
bool IsColourComponent(const GltfAccessor& accessor) {
    return accessor.component == GltfComponent::Float ||
           (accessor.normalized &&
            (accessor.component == GltfComponent::UnsignedByte || accessor.component == GltfComponent::UnsignedShort));
}

// Has to run before the other attributes are read, because they compare their counts with the
// positions stored here. The layout is checked before any value is read.
bool ReadPositions(GltfData& data, const std::string& element, uint64_t index, GltfGeometry& geometry,
                   std::string& error) {
    GltfAccessor accessor;
    if (!ReadAccessorLayout(data, index, accessor, error)) {
        return false;
    }
    if (accessor.type != "VEC3" || !IsPositionComponent(accessor)) {
        return Refuse(data.file,
                      element + ": its POSITION, " + NameAccessor(index) + ", is " + accessor.type + " of " +
                          NameGltfComponent(accessor.component) +
                          "; positions are VEC3 of FLOAT, or of 8- or 16-bit integers",
                      error);
    }
    return ReadAccessorValues(data, accessor, geometry.positions, error);
}

// Leaves four floats for each position, whether the file gives three or four.
bool ReadColours(GltfData& data, const std::string& element, uint64_t index, GltfGeometry& geometry,
                 std::string& error) {
    GltfAccessor accessor;
    if (!ReadAccessorLayout(data, index, accessor, error)) {
        return false;
    }
    if ((accessor.type != "VEC3" && accessor.type != "VEC4") || !IsColourComponent(accessor)) {
        return Refuse(data.file,
                      element + ": its COLOR_0, " + NameAccessor(index) + ", is " + accessor.type + " of " +
                          (accessor.normalized ? "normalized " : "") + NameGltfComponent(accessor.component) +
                          "; colours are VEC3 or VEC4 of FLOAT, or of normalized UNSIGNED_BYTE or "
                          "UNSIGNED_SHORT",
                      error);
    }
    // Positions are stored as three floats each, so 8 colours need 24 floats. MakeMesh reads a
    // colour for each position and relies on this.
    if (accessor.count * 3 != geometry.positions.size()) {
        return Refuse(data.file,
                      element + ": its COLOR_0 has " + std::to_string(accessor.count) + " values, but its POSITION " +
                          std::to_string(geometry.positions.size() / 3),
                      error);
    }
    std::vector<float> values;
    if (!ReadAccessorValues(data, accessor, values, error)) {
        return false;
    }
    const size_t components = accessor.components;
    geometry.colours.assign(static_cast<size_t>(accessor.count) * 4, 1.0f);  // alpha 1 where none is given
    for (size_t i = 0; i < accessor.count; ++i) {
        for (size_t c = 0; c < components; ++c) {
            // Spreads values of three into places of four: for VEC3, colour 2 moves from values 6
            // to 8 into 8 to 10, and 11 keeps the alpha of 1. VEC4 overwrites all four.
            geometry.colours[i * 4 + c] = values[i * components + c];
        }
    }
    return true;
}

bool ReadIndices(GltfData& data, const std::string& element, uint64_t index, GltfGeometry& geometry,
                 std::string& error) {
    GltfAccessor accessor;
    if (!ReadAccessorLayout(data, index, accessor, error)) {
        return false;
    }
    // Indices must be plain unsigned integers: a normalized one would stand for a fraction and not
    // for a vertex.
    if (accessor.type != "SCALAR" || accessor.normalized ||
        (accessor.component != GltfComponent::UnsignedByte && accessor.component != GltfComponent::UnsignedShort &&
         accessor.component != GltfComponent::UnsignedInt)) {
        return Refuse(data.file,
                      element + ": its indices, " + NameAccessor(index) +
                          ", are not SCALAR of UNSIGNED_BYTE, UNSIGNED_SHORT or UNSIGNED_INT",
                      error);
    }
    // Held to the mesh's budget before the indices take memory, in the words of the
    // conversion's own count of the same corners.
    if (accessor.count > MaxMeshCorners) {
        return Refuse(data.file,
                      "the mesh would have " + std::to_string(accessor.count) + " face corners, more than the " +
                          std::to_string(MaxMeshCorners) + " a mesh may have",
                      error);
    }
    // MakeTriangles goes by this flag and not by whether `indices` is empty, so an empty index
    // list means no triangles and not the vertices in their order.
    geometry.indexed = true;
    return ReadAccessorIndices(data, accessor, geometry.indices, error);
}

bool IsCoordinateComponent(const GltfAccessor& accessor) {
    return accessor.component != GltfComponent::UnsignedInt;
}

// TEXCOORD_n of the material's image: floats, or integers (normalised or not) as
// KHR_mesh_quantization allows, dequantised.
bool ReadCoordinates(GltfData& data, const std::string& element, const Json& attributes, GltfGeometry& geometry,
                     std::string& error) {
    // The set comes from the material's texture, by way of ReadPrimitive: for set 1 only
    // TEXCOORD_1 is looked for, whatever other sets the primitive has.
    const std::string key = "TEXCOORD_" + std::to_string(geometry.coordinateSet);
    const Json* value = FindMember(attributes, key.c_str());
    uint64_t index = 0;
    GltfAccessor accessor;
    if (!value) {
        return true;  // the import names the mesh that has no coordinates for its image
    }
    if (!IsWholeNumber(*value, UINT64_MAX, index)) {
        return Refuse(data.file, element + ": its " + key + " is not an accessor number", error);
    }
    if (!ReadAccessorLayout(data, index, accessor, error)) {
        return false;
    }
    // Type, component and count share one refusal, whose message gives all three. The count
    // matters to MakeMesh, which reads two floats for each position.
    if (accessor.type != "VEC2" || !IsCoordinateComponent(accessor) ||
        accessor.count * 3 != geometry.positions.size()) {
        return Refuse(data.file,
                      element + ": its " + key + ", " + NameAccessor(index) + ", is " + std::to_string(accessor.count) +
                          " " + accessor.type + " of " + NameGltfComponent(accessor.component) +
                          "; texture coordinates are VEC2 of FLOAT or of 8- or 16-bit integers, one for each of its " +
                          std::to_string(geometry.positions.size() / 3) + " positions",
                      error);
    }
    return ReadAccessorValues(data, accessor, geometry.coordinates, error);
}

// A missing key is no failure: `value` is then nullptr and `index` keeps what it had, so callers
// test `value` before they use `index`.
bool TakeAccessorIndex(const GltfFile& file, const std::string& element, const Json& object, const char* key,
                       const Json*& value, uint64_t& index, std::string& error) {
    value = FindMember(object, key);
    if (value && !IsWholeNumber(*value, UINT64_MAX, index)) {
        return Refuse(file, element + ": its " + key + " is not an accessor number", error);
    }
    return true;
}

// Finds the accessor numbers first and reads data only once they are all well formed. `error` must
// be empty on entry, as its being set is what tells a bad number from missing attributes.
bool ReadAccessorGeometry(GltfData& data, const std::string& element, const Json& primitive, bool textured,
                          GltfGeometry& geometry, std::string& error) {
    const Json* attributes = FindMember(primitive, "attributes");
    const Json* position = nullptr;
    const Json* colour = nullptr;
    const Json* indices = nullptr;
    uint64_t positionIndex = 0;
    uint64_t colourIndex = 0;
    uint64_t indicesIndex = 0;
    if (!attributes ||
        !TakeAccessorIndex(data.file, element, *attributes, "POSITION", position, positionIndex, error) ||
        !TakeAccessorIndex(data.file, element, *attributes, "COLOR_0", colour, colourIndex, error) ||
        !TakeAccessorIndex(data.file, element, primitive, "indices", indices, indicesIndex, error)) {
        return !error.empty() ? false : Refuse(data.file, element + " has no attributes", error);
    }
    if (!position) {
        return Refuse(data.file, element + " has no POSITION", error);
    }
    // Positions come first, as the others are measured against them. A primitive with COLOR_0 does
    // not have its texture coordinates read, even when its material has a texture.
    return ReadPositions(data, element, positionIndex, geometry, error) &&
           (!colour || ReadColours(data, element, colourIndex, geometry, error)) &&
           (colour || !textured || ReadCoordinates(data, element, *attributes, geometry, error)) &&
           (!indices || ReadIndices(data, element, indicesIndex, geometry, error));
}

// The corners of the primitive's triangles, three each, as its mode defines them.
bool MakeTriangles(const GltfFile& file, const std::string& element, uint64_t mode, const GltfGeometry& geometry,
                   std::vector<uint32_t>& corners, std::string& error) {
    // The number of corners the mode works through: the indices where there are any, otherwise
    // each vertex once in its order.
    const size_t count = geometry.indexed ? geometry.indices.size() : geometry.positions.size() / 3;
    auto corner = [&](size_t i) { return geometry.indexed ? geometry.indices[i] : static_cast<uint32_t>(i); };
    if (mode == Triangles) {
        // Only a list is refused for its count. A strip or fan uses any number of corners, and one
        // of fewer than three gives no triangles.
        if (count % 3 != 0) {
            return Refuse(
                file,
                element + ": a triangle list of " + std::to_string(count) + " corners, which is not a multiple of 3",
                error);
        }
        corners.resize(count);
        for (size_t i = 0; i < count; ++i) {
            corners[i] = corner(i);
        }
        return true;
    }
    // Strip: triangle i is corners i, i + 1 + i % 2, i + 2 - i % 2. Fan: 0, i + 1, i + 2.
    for (size_t i = 0; i + 2 < count; ++i) {
        // Swaps the last two corners of every odd strip triangle so that all face the same way:
        // corners 0 to 3 give 0, 1, 2 and then 1, 3, 2. As a fan they give 0, 1, 2 and 0, 2, 3.
        const size_t odd = i % 2;
        const uint32_t triangle[3] = {mode == TriangleFan ? corner(0) : corner(i),
                                      mode == TriangleFan ? corner(i + 1) : corner(i + 1 + odd),
                                      mode == TriangleFan ? corner(i + 2) : corner(i + 2 - odd)};
        // Triangles with a repeated corner, as strips use to join two runs, are kept.
        corners.insert(corners.end(), triangle, triangle + 3);
    }
    return true;
}

// Copies the geometry into assimp's arrays, which the aiMesh owns and frees. The loops go by the
// number of positions alone, so colours that are present must hold four floats for each position,
// and coordinates two.
std::unique_ptr<aiMesh> MakeMesh(const std::string& name, const GltfGeometry& geometry,
                                 const std::vector<uint32_t>& corners, unsigned materialIndex) {
    auto mesh = std::make_unique<aiMesh>();
    mesh->mName = aiString(name);
    mesh->mMaterialIndex = materialIndex;
    mesh->mPrimitiveTypes = aiPrimitiveType_TRIANGLE;
    mesh->mNumVertices = static_cast<unsigned>(geometry.positions.size() / 3);
    mesh->mVertices = new aiVector3D[mesh->mNumVertices];
    for (unsigned i = 0; i < mesh->mNumVertices; ++i) {
        const float* p = &geometry.positions[static_cast<size_t>(i) * 3];
        mesh->mVertices[i] = aiVector3D(p[0], p[1], p[2]);
    }
    if (!geometry.colours.empty()) {
        mesh->mColors[0] = new aiColor4D[mesh->mNumVertices];
        for (unsigned i = 0; i < mesh->mNumVertices; ++i) {
            const float* c = &geometry.colours[static_cast<size_t>(i) * 4];
            mesh->mColors[0][i] = aiColor4D(c[0], c[1], c[2], c[3]);
        }
    }
    // A set number beyond the slots that an aiMesh has is left out, as it would index past
    // mTextureCoords.
    if (!geometry.coordinates.empty() && geometry.coordinateSet < AI_MAX_NUMBER_OF_TEXTURECOORDS) {
        aiVector3D*& coordinates = mesh->mTextureCoords[geometry.coordinateSet];
        // Tells assimp that only u and v count; the third component is filled with 0.
        mesh->mNumUVComponents[geometry.coordinateSet] = 2;
        coordinates = new aiVector3D[mesh->mNumVertices];
        for (unsigned i = 0; i < mesh->mNumVertices; ++i) {
            coordinates[i] = aiVector3D(geometry.coordinates[i * 2], geometry.coordinates[i * 2 + 1], 0.0f);
        }
    }
    // MakeTriangles leaves a multiple of three corners, so the division drops none.
    mesh->mNumFaces = static_cast<unsigned>(corners.size() / 3);
    mesh->mFaces = new aiFace[mesh->mNumFaces];
    for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
        mesh->mFaces[f].mNumIndices = 3;
        mesh->mFaces[f].mIndices = new unsigned[3];
        for (unsigned c = 0; c < 3; ++c) {
            mesh->mFaces[f].mIndices[c] = corners[static_cast<size_t>(f) * 3 + c];
        }
    }
    return mesh;
}

// nullptr when the primitive is not compressed, which is how ReadPrimitive chooses between its two
// ways of reading.
const Json* FindDracoExtension(const Json& primitive) {
    const Json* extensions = FindMember(primitive, "extensions");
    return extensions ? FindMember(*extensions, "KHR_draco_mesh_compression") : nullptr;
}

// Takes one primitive from JSON to a finished mesh: mode and material are checked first, then the
// geometry is read or decoded, its triangles are listed, and the mesh is appended. Nothing is
// appended on failure.
bool ReadPrimitive(GltfData& data, const std::string& name, const std::string& element, const Json& primitive,
                   SceneParts& parts, std::string& error) {
    uint64_t mode = Triangles;
    // A primitive without a material gets the number just past the last: 3 in a file of 3
    // materials. The mesh carries that number on, so compare it with the scene's mNumMaterials
    // before using it as an index.
    uint64_t material = CountOf(data.file, "materials");
    const Json* modeValue = FindMember(primitive, "mode");
    const Json* materialValue = FindMember(primitive, "material");
    if ((modeValue && (!IsWholeNumber(*modeValue, TriangleFan, mode))) ||
        (materialValue &&
         (!IsWholeNumber(*materialValue, UINT32_MAX, material) || material >= CountOf(data.file, "materials")))) {
        return Refuse(data.file,
                      element +
                          ": its mode is not one of glTF's (0 to 6), or its material not one of the "
                          "file's " +
                          std::to_string(CountOf(data.file, "materials")),
                      error);
    }
    // Lets through modes 4 to 6, which are the ones MakeTriangles handles.
    if (mode < Triangles) {
        return Refuse(data.file,
                      element + ": points or lines (mode " + std::to_string(mode) + "), which the game cannot draw",
                      error);
    }
    GltfGeometry geometry;
    std::vector<uint32_t> corners;
    const auto texture = parts.textureOfMaterial.find(static_cast<unsigned>(material));
    const bool textured = texture != parts.textureOfMaterial.end();
    // Must be set before the geometry is read: ReadCoordinates builds the attribute's name from
    // it, and MakeMesh picks the slot by it.
    geometry.coordinateSet = textured ? texture->second.coordinateSet : 0;
    const Json* draco = FindDracoExtension(primitive);
    // Decoded Draco geometry is taken as a plain triangle list whatever the primitive's mode says,
    // while other geometry goes by its mode.
    if (!(draco ? DecodeDracoPrimitive(data, element, *draco, geometry, error)
                : ReadAccessorGeometry(data, element, primitive, textured, geometry, error)) ||
        !MakeTriangles(data.file, element, draco ? Triangles : mode, geometry, corners, error)) {
        return false;
    }
    parts.meshes.push_back(MakeMesh(name, geometry, corners, static_cast<unsigned>(material)));
    return true;
}

// Each primitive a mesh of its own, once however many nodes place the glTF mesh.
bool ReadMesh(GltfData& data, uint64_t index, SceneParts& parts, std::string& error) {
    // Already read for an earlier node; FillNode takes its numbers from the same entry.
    if (parts.meshesOf.count(index) > 0) {
        return true;
    }
    const Json* meshes = FindArray(data.file, "meshes");
    const Json* mesh = meshes ? FindItem(*meshes, index) : nullptr;
    const std::string name = mesh ? NameMesh(*mesh, index) : std::string();
    const Json* primitives = mesh ? FindMember(*mesh, "primitives") : nullptr;
    // A mesh that was not found has no primitives either, and is refused here as well.
    if (ArrayLength(primitives) == 0) {
        return Refuse(data.file, "mesh '" + ShowName(name) + "' has no primitives", error);
    }
    // Taken before the primitives are appended. With 4 meshes already there, a glTF mesh of 2
    // primitives is recorded as {4, 2}, and its nodes get meshes 4 and 5.
    const unsigned first = static_cast<unsigned>(parts.meshes.size());
    for (size_t p = 0; p < primitives->size(); ++p) {
        // Only a mesh of several primitives has its name extended, as in "Wheel-0" and "Wheel-1".
        const std::string partName = primitives->size() > 1 ? name + "-" + std::to_string(p) : name;
        if (!ReadPrimitive(data, partName, "mesh '" + ShowName(partName) + "'", (*primitives)[p], parts, error)) {
            return false;
        }
    }
    parts.meshesOf[index] = {first, static_cast<unsigned>(primitives->size())};
    return true;
}

// Gives `target` its transform and its mesh numbers, reading the mesh on first use. `index` must
// come from the checked roots or children, as the nodes array is indexed without a test.
bool FillNode(GltfData& data, uint32_t index, aiNode& target, SceneParts& parts, std::string& error) {
    const Json& node = (*FindArray(data.file, "nodes"))[index];
    if (!ReadNodeTransform(data.file, index, node, target.mTransformation, error)) {
        return false;
    }
    const Json* meshValue = FindMember(node, "mesh");
    if (!meshValue) {
        return true;
    }
    uint64_t mesh = 0;
    if (!IsWholeNumber(*meshValue, UINT64_MAX, mesh) || mesh >= CountOf(data.file, "meshes")) {
        return Refuse(data.file,
                      "glTF node " + std::to_string(index) + " names a mesh the file does not have (it has " +
                          std::to_string(CountOf(data.file, "meshes")) + ")",
                      error);
    }
    if (!ReadMesh(data, mesh, parts, error)) {
        return false;
    }
    // The entry is there, because ReadMesh has just succeeded. Its meshes lie next to each other,
    // so a first number and a count are enough.
    const std::pair<unsigned, unsigned> placed = parts.meshesOf[mesh];
    target.mNumMeshes = placed.second;
    target.mMeshes = new unsigned[placed.second];
    for (unsigned i = 0; i < placed.second; ++i) {
        target.mMeshes[i] = placed.first + i;
    }
    return true;
}

// Makes empty nodes that `parent` owns and frees along with itself. Each is allocated by itself,
// so MakeNodes can hold pointers to them while the tree grows.
void AddChildren(aiNode& parent, size_t count) {
    parent.mNumChildren = static_cast<unsigned>(count);
    parent.mChildren = count == 0 ? nullptr : new aiNode*[count];
    for (size_t i = 0; i < count; ++i) {
        parent.mChildren[i] = new aiNode;
        parent.mChildren[i]->mParent = &parent;
    }
}

// The scene's nodes, counted and held to the budget before any is made: each costs the
// builder a kilobyte or so, and millions of empty ones fit in a file of a few megabytes.
bool CheckNodeBudget(const GltfFile& file, const std::vector<uint32_t>& roots,
                     const std::vector<std::vector<uint32_t>>& children, std::string& error) {
    uint64_t count = 0;
    // The walk ends only because FindNodeTreeProblem has ruled out cycles and second parents; for
    // the same reason each node is counted once. Nodes that the scene does not reach are not
    // counted.
    std::vector<uint32_t> pending = roots;
    while (!pending.empty()) {
        const uint32_t node = pending.back();
        pending.pop_back();
        ++count;
        pending.insert(pending.end(), children[node].begin(), children[node].end());
    }
    if (count > MaxModelNodes) {
        return Refuse(file, "the model would have " + std::to_string(count) + " nodes, more than the " +
                                std::to_string(MaxModelNodes) + " a model may have",
                      error);
    }
    return true;
}

// The scene's tree of nodes, on a stack of its own; a scene of one root node has it as the
// root, as every reader gives it, and one of more has a root above them.
bool MakeNodes(GltfData& data, const std::vector<uint32_t>& roots, const std::vector<std::vector<uint32_t>>& children,
               aiNode& root, SceneParts& parts, std::string& error) {
    // Pairs a glTF node with the aiNode that already stands in the tree for it and waits to be
    // filled.
    std::vector<std::pair<uint32_t, aiNode*>> pending;
    if (roots.size() == 1) {
        pending.emplace_back(roots[0], &root);
    } else {
        // Also taken for a scene of no roots, which leaves the root without children. This added
        // root has no glTF node behind it and keeps the identity transform.
        AddChildren(root, roots.size());
        for (size_t i = 0; i < roots.size(); ++i) {
            pending.emplace_back(roots[i], root.mChildren[i]);
        }
    }
    while (!pending.empty()) {
        // The last added comes out first, so of roots 0 and 1 the second is filled first and its
        // meshes get the lower numbers. The order of the children in the tree is not affected.
        const std::pair<uint32_t, aiNode*> next = pending.back();
        pending.pop_back();
        if (!FillNode(data, next.first, *next.second, parts, error)) {
            return false;
        }
        // The number of children matches the list that the loop below walks, so each child's
        // number meets the aiNode at the same place.
        AddChildren(*next.second, children[next.first].size());
        for (size_t i = 0; i < children[next.first].size(); ++i) {
            pending.emplace_back(children[next.first][i], next.second->mChildren[i]);
        }
    }
    return true;
}

// Gives the material a name and a base colour. `index` must be below the number of materials, as
// the array is not tested here.
bool ReadMaterial(const GltfFile& file, size_t index, aiMaterial& material, std::string& error) {
    const Json& source = (*FindArray(file, "materials"))[index];
    const Json* name = FindMember(source, "name");
    // Every material the file defines gives its colour, named or not.
    const aiString materialName(name && name->is_string() && !name->get<std::string>().empty()
                                    ? name->get<std::string>()
                                    : "materials[" + std::to_string(index) + "]");
    material.AddProperty(&materialName, AI_MATKEY_NAME);
    const Json* pbr = FindMember(source, "pbrMetallicRoughness");
    // A material without this factor, or without the object around it, keeps the white default
    // below.
    const Json* factor = pbr ? FindMember(*pbr, "baseColorFactor") : nullptr;
    double colour[4] = {1, 1, 1, 1};  // glTF's default
    if (factor && !IsNumberArray(*factor, 4, colour)) {
        return Refuse(
            file,
            "its material '" + ShowName(materialName.C_Str()) + "' has a baseColorFactor that is not four numbers",
            error);
    }
    const aiColor4D base(static_cast<float>(colour[0]), static_cast<float>(colour[1]), static_cast<float>(colour[2]),
                         static_cast<float>(colour[3]));
    material.AddProperty(&base, 1, AI_MATKEY_BASE_COLOR);
    return true;
}

// Hands everything to the scene, whose destructor frees it; the pointers left in the arguments are
// null afterwards. Meshes and materials keep their order, because nodes and meshes refer to them
// by number.
std::unique_ptr<aiScene> AssembleScene(std::vector<std::unique_ptr<aiMaterial>>& materials, SceneParts& parts,
                                       std::unique_ptr<aiNode>& root) {
    auto scene = std::make_unique<aiScene>();
    scene->mRootNode = root.release();
    scene->mNumMeshes = static_cast<unsigned>(parts.meshes.size());
    scene->mMeshes = new aiMesh*[parts.meshes.size()];
    for (size_t i = 0; i < parts.meshes.size(); ++i) {
        scene->mMeshes[i] = parts.meshes[i].release();
    }
    scene->mNumMaterials = static_cast<unsigned>(materials.size());
    scene->mMaterials = new aiMaterial*[materials.size()];
    for (size_t i = 0; i < materials.size(); ++i) {
        scene->mMaterials[i] = materials[i].release();
    }
    return scene;
}

}  // namespace

// Runs the steps in the order they depend on one another and stops at the first that fails.
// model.scene is set only at the very end, but the texture map is filled in place and may hold
// entries after a failure.
bool ReadGltfModel(const std::string& path, const ByteBlock& bytes, ReadModel& model, std::vector<std::string>&,
                   std::string& error) {
    std::map<unsigned, BaseColourTexture>& textures = model.textureOfMaterial;
    std::unique_ptr<aiScene>& scene = model.scene;
    GltfFile file;
    std::vector<std::vector<uint32_t>> children;
    std::vector<uint32_t> parentOf;
    std::vector<uint32_t> roots;
    if (!ReadGltfFile(path, bytes, file, error) || !ReadChildren(file, children, error)) {
        return false;
    }
    // Has to come before the two steps below: it fills `parentOf` for FindRootNodes, and its proof
    // that there are no cycles is what lets CheckNodeBudget finish.
    const std::string treeProblem = FindNodeTreeProblem(children, parentOf);
    if (!treeProblem.empty()) {
        return Refuse(file, treeProblem, error);
    }
    if (!FindRootNodes(file, parentOf, roots, error) || !CheckNodeBudget(file, roots, children, error)) {
        return false;
    }
    std::vector<std::unique_ptr<aiMaterial>> materials;
    // Each material takes the same place as in the file, so a primitive's material number needs no
    // translation.
    for (size_t i = 0; i < CountOf(file, "materials"); ++i) {
        materials.push_back(std::make_unique<aiMaterial>());
        if (!ReadMaterial(file, i, *materials.back(), error)) {
            return false;
        }
    }
    GltfData data{file, {}, {}, 0};
    // Needed before the nodes are made, because ReadPrimitive looks up each material's texture in
    // this map.
    if (!ReadGltfBaseColourTextures(data, textures, error)) {
        return false;
    }
    SceneParts parts{textures, {}, {}};
    // Owns the growing tree, so a failure in MakeNodes frees the nodes made so far.
    auto root = std::make_unique<aiNode>();
    if (!MakeNodes(data, roots, children, *root, parts, error)) {
        return false;
    }
    scene = AssembleScene(materials, parts, root);
    return true;
}
