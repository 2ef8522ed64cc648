#include "Inspect.h"

#include "ByteWriter.h"
#include "MeshData.h"
#include "TextAssets.h"

#include "Graphics/DataFormats.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>

namespace {

constexpr size_t ShownVertexCount = 4;
constexpr size_t ShownTriangleCount = 4;

bool EndsWith(const std::string& text, const char* suffix) {
    const size_t length = std::strlen(suffix);
    return text.size() >= length && text.compare(text.size() - length, length, suffix) == 0;
}

std::string FormatHexByte(uint8_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned>(value));
    return text;
}

void TellUnusedBytes(size_t used, size_t size, std::ostream& out) {
    if (size > used) {
        out << "  " << (size - used) << " bytes after the end, not used\n";
    }
}

// Texts inside a well-formed image end with a NUL within it.
std::string TextAt(const uint8_t* image, size_t offset) {
    return std::string(reinterpret_cast<const char*>(image + offset));
}

MeshExtent FindImageExtent(const uint8_t* image, uint32_t vertexCount) {
    MeshData positions;
    positions.vertices.resize(vertexCount);
    for (uint32_t i = 0; i < vertexCount; ++i) {
        const uint8_t* position = image + MeshHeaderSize + MeshVertexRecordSize * i + MeshVertexPositionOffset;
        positions.vertices[i].x = ReadLittleEndianFloat32(position);
        positions.vertices[i].y = ReadLittleEndianFloat32(position + Float32Size);
        positions.vertices[i].z = ReadLittleEndianFloat32(position + 2 * Float32Size);
    }
    return FindExtent(positions);
}

void DescribeMesh(const uint8_t* image, size_t size, std::ostream& out) {
    const uint32_t vertexCount = ReadLittleEndian32(image + MeshVertexCountOffset);
    const uint32_t indexCount = ReadLittleEndian32(image + MeshIndexCountOffset);
    out << "  " << vertexCount << " vertices, " << indexCount << " indices (" << indexCount / 3
        << " triangles)\n";
    out << "  " << DescribeExtent(FindImageExtent(image, vertexCount)) << '\n';
    for (size_t i = 0; i < std::min<size_t>(vertexCount, ShownVertexCount); ++i) {
        const uint8_t* record = image + MeshHeaderSize + MeshVertexRecordSize * i;
        const uint8_t* position = record + MeshVertexPositionOffset;
        const uint8_t* colour = record + MeshVertexColourOffset;
        out << "  vertex " << i << ": position (" << FormatFloat(ReadLittleEndianFloat32(position)) << ", "
            << FormatFloat(ReadLittleEndianFloat32(position + Float32Size)) << ", "
            << FormatFloat(ReadLittleEndianFloat32(position + 2 * Float32Size)) << ") colour (" << unsigned(colour[0])
            << ", " << unsigned(colour[1]) << ", " << unsigned(colour[2]) << ", " << unsigned(colour[3]) << ")\n";
    }
    if (vertexCount > ShownVertexCount) {
        out << "  ... " << (vertexCount - ShownVertexCount) << " more vertices\n";
    }
    const uint8_t* indices = image + MeshIndicesOffset(vertexCount);
    const size_t shownIndexCount = std::min<size_t>(indexCount, 3 * ShownTriangleCount);
    out << "  indices:";
    for (size_t i = 0; i < shownIndexCount; ++i) {
        out << (i % 3 == 0 && i > 0 ? " |" : "") << ' ' << ReadLittleEndian32(indices + MeshIndexSize * i);
    }
    if (indexCount > shownIndexCount) {
        out << " ... " << (indexCount - shownIndexCount) << " more";
    }
    out << '\n';
    TellUnusedBytes(MeshImageSize(vertexCount, indexCount), size, out);
}

void DescribeEffect(const uint8_t* image, size_t size, std::ostream& out) {
    const std::string vertexShaderPath = TextAt(image, 0);
    const size_t fragmentShaderOffset = vertexShaderPath.size() + 1;
    const std::string fragmentShaderPath = TextAt(image, fragmentShaderOffset);
    const size_t flagsOffset = fragmentShaderOffset + fragmentShaderPath.size() + 1;
    const uint8_t flags = image[flagsOffset];
    out << "  vertex shader: " << vertexShaderPath << '\n'
        << "  fragment shader: " << fragmentShaderPath << '\n'
        << "  render states: " << FormatHexByte(flags) << ' ' << NameRenderStates(flags);
    if (flags & 0xF0) {
        out << " (bits 4 to 7 are set and ignored)";
    }
    out << '\n';
    TellUnusedBytes(flagsOffset + 1, size, out);
}

std::string DescribeUniformValues(const uint8_t* record) {
    const uint8_t valueCount = record[MaterialUniformValueCountOffset];
    static const char* const typeNames[MaterialUniformMaxValueCount] = {"float", "vec2", "vec3", "vec4"};
    if (valueCount < 1 || valueCount > MaterialUniformMaxValueCount) {
        return "value count " + std::to_string(valueCount) + ", never set";
    }
    std::string text = std::string(typeNames[valueCount - 1]) + " (";
    for (uint8_t i = 0; i < valueCount; ++i) {
        text += (i > 0 ? ", " : "") +
                FormatFloat(ReadLittleEndianFloat32(record + MaterialUniformValuesOffset + Float32Size * i));
    }
    return text + ")";
}

void DescribeMaterial(const uint8_t* image, size_t size, std::ostream& out) {
    const std::string effectPath = TextAt(image, 0);
    const size_t countOffset = effectPath.size() + 1;
    const unsigned uniformCount = image[countOffset];
    out << "  effect: " << effectPath << '\n'
        << "  uniforms: " << uniformCount << '\n';
    const uint8_t* records = image + countOffset + 1;
    size_t nameOffset = countOffset + 1 + MaterialUniformRecordSize * uniformCount;
    for (unsigned i = 0; i < uniformCount; ++i) {
        const std::string name = TextAt(image, nameOffset);
        nameOffset += name.size() + 1;
        out << "  " << name << ": " << DescribeUniformValues(records + MaterialUniformRecordSize * i) << '\n';
    }
    TellUnusedBytes(nameOffset, size, out);
}

}  // namespace

DataFileKind FindDataFileKind(const std::string& path) {
    if (EndsWith(path, ".msh")) {
        return DataFileKind::Mesh;
    }
    if (EndsWith(path, ".effect")) {
        return DataFileKind::Effect;
    }
    if (EndsWith(path, ".material")) {
        return DataFileKind::Material;
    }
    return DataFileKind::Unknown;
}

bool InspectImage(DataFileKind kind, const std::string& path, const uint8_t* image, size_t size, std::ostream& out,
                  std::ostream& problems) {
    std::string problem;
    switch (kind) {
    case DataFileKind::Mesh:
        problem = FindMeshImageProblem(image, size);
        break;
    case DataFileKind::Effect:
        problem = FindEffectImageProblem(image, size);
        break;
    case DataFileKind::Material:
        problem = FindMaterialImageProblem(image, size);
        break;
    case DataFileKind::Unknown:
        problems << path << ": not a mesh (.msh), effect (.effect) or material (.material) file\n";
        return false;
    }
    if (!problem.empty()) {
        problems << DescribeMalformedFile(path.c_str(), problem) << '\n';
        return false;
    }
    static const char* const kindNames[] = {"mesh", "effect", "material"};
    out << path << ": " << kindNames[static_cast<int>(kind)] << " file, " << size << " bytes\n";
    if (kind == DataFileKind::Mesh) {
        DescribeMesh(image, size, out);
    } else if (kind == DataFileKind::Effect) {
        DescribeEffect(image, size, out);
    } else {
        DescribeMaterial(image, size, out);
    }
    return true;
}

std::string FormatFloat(float value) {
    char text[32];
    const std::to_chars_result result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}
