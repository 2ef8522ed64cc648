/*
 * Prints a readable summary of a built mesh, effect or material file held in memory. The kind
 * comes from the path's suffix, the matching viewer checks the image and fills a view, and one
 * Describe function writes from that view to the output. Nothing is described until the viewer has
 * reported no problem, so a malformed file yields only a line in the problems stream. The same
 * kind must be used for viewing and describing, since just one of the views is filled.
 */
#include "Inspect.h"

#include "ByteWriter.h"
#include "Files.h"
#include "MeshData.h"
#include "TextAssets.h"

#include "Graphics/DataFormats.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>

namespace {

constexpr uint32_t ShownVertexCount = 4;
constexpr uint32_t ShownTriangleCount = 4;

// Two digits at least, so 10 becomes "0x0A".
std::string FormatHexByte(uint8_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned>(value));
    return text;
}

void TellUnusedBytes(size_t used, size_t size, std::ostream& out) {
    // The comparison comes first because both sizes are unsigned and the difference would wrap
    // round if used were larger.
    if (size > used) {
        out << "  " << (size - used) << " bytes after the end, not used\n";
    }
}

// Copies just the positions into a MeshData so that FindExtent can be used on a finished image
// too. It reads every vertex, not only the few that are shown.
MeshExtent FindImageExtent(const MeshImageView& mesh) {
    MeshData positions;
    positions.vertices.resize(mesh.vertexCount);
    for (uint32_t i = 0; i < mesh.vertexCount; ++i) {
        const MeshVertexRecord vertex = ReadMeshVertexRecord(mesh, i);
        positions.vertices[i].x = vertex.position[0];
        positions.vertices[i].y = vertex.position[1];
        positions.vertices[i].z = vertex.position[2];
    }
    return FindExtent(positions);
}

void DescribeMesh(const MeshImageView& mesh, size_t size, std::ostream& out) {
    out << "  " << mesh.vertexCount << " vertices, " << mesh.indexCount << " indices (" << mesh.indexCount / 3
        << " triangles)\n";
    out << "  " << DescribeExtent(FindImageExtent(mesh)) << '\n';
    for (uint32_t i = 0; i < std::min<uint32_t>(mesh.vertexCount, ShownVertexCount); ++i) {
        const MeshVertexRecord vertex = ReadMeshVertexRecord(mesh, i);
        // The colour channels are converted to unsigned because a stream would print byte values
        // as characters.
        out << "  vertex " << i << ": position (" << FormatFloat(vertex.position[0]) << ", "
            << FormatFloat(vertex.position[1]) << ", " << FormatFloat(vertex.position[2]) << ") colour ("
            << unsigned(vertex.colour[0]) << ", " << unsigned(vertex.colour[1]) << ", " << unsigned(vertex.colour[2])
            << ", " << unsigned(vertex.colour[3]) << ")\n";
    }
    if (mesh.vertexCount > ShownVertexCount) {
        out << "  ... " << (mesh.vertexCount - ShownVertexCount) << " more vertices\n";
    }
    // Whole triangles are shown: a mesh of 15 indices prints 12 and then "... 3 more".
    const uint32_t shownIndexCount = std::min<uint32_t>(mesh.indexCount, 3 * ShownTriangleCount);
    out << "  indices:";
    for (uint32_t i = 0; i < shownIndexCount; ++i) {
        // A bar goes before every third index except the first, giving for example "0 1 2 | 2 1
        // 3".
        out << (i % 3 == 0 && i > 0 ? " |" : "") << ' ' << ReadMeshIndex(mesh, i);
    }
    if (mesh.indexCount > shownIndexCount) {
        out << " ... " << (mesh.indexCount - shownIndexCount) << " more";
    }
    out << '\n';
    TellUnusedBytes(mesh.usedSize, size, out);
}

void DescribeEffect(const EffectImageView& effect, size_t size, std::ostream& out) {
    const RenderStateFlags flags = effect.renderStates;
    out << "  vertex shader: " << effect.vertexShaderPath << '\n'
        << "  fragment shader: " << effect.fragmentShaderPath << '\n'
        << "  render states: " << FormatHexByte(flags) << ' ' << NameRenderStates(flags);
    // Ignored bits are still part of the hex byte printed above, so this note explains a value
    // that the state names alone do not account for.
    if (flags & IgnoredRenderStateBits) {
        out << " (bits " << RenderStateCount << " to 7 are set and ignored)";
    }
    out << '\n';
    TellUnusedBytes(effect.usedSize, size, out);
}

std::string DescribeUniformValues(const MaterialUniformValues& uniform) {
    // The value count alone selects the type. A count that matches none is reported and its values
    // are not read, as there is no type to say how many count.
    const MaterialUniformType* type = FindMaterialUniformType(uniform.valueCount);
    if (!type) {
        return "value count " + std::to_string(uniform.valueCount) + ", never set";
    }
    std::string text = std::string(type->name) + " (";
    for (unsigned i = 0; i < type->valueCount; ++i) {
        text += (i > 0 ? ", " : "") + FormatFloat(uniform.values[i]);
    }
    return text + ")";
}

void DescribeMaterial(const MaterialImageView& material, size_t size, std::ostream& out) {
    out << "  effect: " << material.effectPath << '\n'
        << "  uniforms: " << material.uniformCount << '\n';
    const char* name = material.firstUniformName;
    // Names have varying lengths and are reached by stepping from one text to the next, while
    // records are reached by index. Both must advance together, or values would be shown under the
    // wrong name.
    for (unsigned i = 0; i < material.uniformCount; ++i, name = TextAfter(name)) {
        out << "  " << name << ": " << DescribeUniformValues(ReadMaterialUniformRecord(material, i)) << '\n';
    }
    TellUnusedBytes(material.usedSize, size, out);
}

// The view of the one kind of image that is inspected.
struct ImageViews {
    MeshImageView mesh;
    EffectImageView effect;
    MaterialImageView material;
};

// Returns the problem found, or an empty string when the view is filled. Unknown also gives an
// empty string although no view is filled, so callers must turn it away beforehand.
std::string ViewImage(DataFileKind kind, const uint8_t* image, size_t size, ImageViews& views) {
    switch (kind) {
    case DataFileKind::Mesh:
        return ViewMeshImage(image, size, views.mesh);
    case DataFileKind::Effect:
        return ViewEffectImage(image, size, views.effect);
    case DataFileKind::Material:
        return ViewMaterialImage(image, size, views.material);
    case DataFileKind::Unknown:
        break;
    }
    return std::string();
}

// Any kind other than mesh or effect is treated as a material, which holds because InspectImage
// rejects Unknown first.
void DescribeImage(DataFileKind kind, const ImageViews& views, size_t size, std::ostream& out) {
    if (kind == DataFileKind::Mesh) {
        DescribeMesh(views.mesh, size, out);
    } else if (kind == DataFileKind::Effect) {
        DescribeEffect(views.effect, size, out);
    } else {
        DescribeMaterial(views.material, size, out);
    }
}

}  // namespace

// Judges by the suffix alone; whether the contents fit is left to the viewer.
DataFileKind FindDataFileKind(const std::string& path) {
    if (HasSuffix(path, ".msh")) {
        return DataFileKind::Mesh;
    }
    if (HasSuffix(path, ".effect")) {
        return DataFileKind::Effect;
    }
    if (HasSuffix(path, ".material")) {
        return DataFileKind::Material;
    }
    return DataFileKind::Unknown;
}

bool InspectImage(DataFileKind kind, const std::string& path, const uint8_t* image, size_t size, std::ostream& out,
                  std::ostream& problems) {
    if (kind == DataFileKind::Unknown) {
        problems << path << ": not a mesh (.msh), effect (.effect) or material (.material) file\n";
        return false;
    }
    ImageViews views;
    // Must precede any output, since the Describe functions read counts and texts from the view
    // without checking them again.
    const std::string problem = ViewImage(kind, image, size, views);
    if (!problem.empty()) {
        problems << DescribeMalformedFile(path.c_str(), problem) << '\n';
        return false;
    }
    // Indexed by the enum's value, so the names must stay in the order of DataFileKind, and a new
    // kind needs its name here.
    static const char* const kindNames[] = {"mesh", "effect", "material"};
    out << path << ": " << kindNames[static_cast<int>(kind)] << " file, " << size << " bytes\n";
    DescribeImage(kind, views, size, out);
    return true;
}

std::string FormatFloat(float value) {
    char text[32];
    // Without a precision this writes the shortest text that reads back as the same float, so 0.1f
    // gives "0.1", whatever the locale. No terminating zero is written, hence the string is built
    // from the end pointer.
    const std::to_chars_result result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}
