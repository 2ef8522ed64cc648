/*
 * Makes the loading benchmark's input files in a fresh temporary directory, and reads files back
 * with plain C calls. Write sets the directory and paths first, because the mesh and material
 * writers build on them. The material names the effect file, which names the two shaders.
 * WriteFile records the path of each file it opens, and Remove deletes by that record.
 * ReadWholeFile and MaterialNamesOffset serve the raw loads that the game's loaders are measured
 * against.
 */
#include "Loading/LoadingFiles.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace {

// The closing zero marks the text's end: MaterialNamesOffset measures the effect's path by it.
void AppendText(std::vector<uint8_t>& bytes, const std::string& text) {
    bytes.insert(bytes.end(), text.begin(), text.end());
    bytes.push_back(0);
}

// The tints are vec4s: the shader declares them by the type's name, the records give its
// value count.
const MaterialUniformType& TintType = *FindMaterialUniformType(4);

// Shader source and material file both take their names from here, so that a lookup by the file's
// name finds the shader's uniform. Index 7 gives g_Tint007.
std::string UniformName(uint32_t index) {
    char name[32];
    std::snprintf(name, sizeof name, "g_Tint%03u", index);
    return name;
}

std::vector<uint8_t> TextBytes(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

std::string VertexShaderSource() {
    return "#version 330\n"
           "layout(location = 0) in vec3 i_position;\n"
           "layout(location = 1) in vec4 i_color;\n"
           "uniform mat4 g_Local_To_World;\n"
           "uniform mat4 g_World_To_View;\n"
           "uniform mat4 g_View_To_Screen;\n"
           "out vec4 v_color;\n"
           "void main() {\n"
           "    v_color = i_color;\n"
           "    gl_Position = g_View_To_Screen * g_World_To_View * g_Local_To_World * vec4(i_position, 1.0);\n"
           "}\n";
}

// Every uniform is read, so the linker keeps all 255 of them active.
std::string FragmentShaderSource() {
    std::string source = "#version 330\nin vec4 v_color;\nout vec4 o_color;\n";
    for (uint32_t i = 0; i < LoadingUniformCount; ++i) {
        source += std::string("uniform ") + TintType.name + " " + UniformName(i) + ";\n";
    }
    source += "void main() {\n    vec4 tint = vec4(0.0);\n";
    for (uint32_t i = 0; i < LoadingUniformCount; ++i) {
        source += "    tint += " + UniformName(i) + ";\n";
    }
    source += "    o_color = v_color * tint;\n}\n";
    return source;
}

}  // namespace

std::string LoadingFiles::MeshPath(uint32_t vertexCount) const {
    return directory + "/mesh-" + std::to_string(vertexCount) + ".msh";
}

bool LoadingFiles::WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    // Recorded before the write, so that Remove also deletes a file that was cut short.
    m_written.push_back(path);
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose stands first so that the file is closed even after a short write; it also flushes the
    // buffer, so a full disk may show up only here.
    return std::fclose(file) == 0 && written;
}

// V coloured vertices on a strip, and the indices 0 to V-1.
bool LoadingFiles::WriteMesh(uint32_t vertexCount) {
    std::vector<uint8_t> bytes(MeshFileSize(vertexCount));
    WriteMeshHeader(vertexCount, vertexCount, bytes.data());
    for (uint32_t i = 0; i < vertexCount; ++i) {
        // Vertex 1234 gets the position (234, 1, 1) and the colour bytes D2, 04, 00, FF: its
        // index, low byte first, then FF.
        const MeshVertexRecord vertex = {
            {static_cast<float>(i % 1000), static_cast<float>(i / 1000), static_cast<float>(i % 3)},
            {static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8), static_cast<uint8_t>(i >> 16), 0xFF}};
        WriteMeshVertexRecord(vertex, bytes.data() + MeshHeaderSize + MeshVertexRecordSize * i);
    }
    uint8_t* indices = bytes.data() + MeshIndicesOffset(vertexCount);
    for (uint32_t i = 0; i < vertexCount; ++i) {
        WriteLittleEndian32(i, indices + MeshIndexSize * i);
    }
    return WriteFile(MeshPath(vertexCount), bytes);
}

bool LoadingFiles::WriteMaterial() {
    const std::string vertexShaderPath = directory + "/Tinted.vert";
    const std::string fragmentShaderPath = directory + "/Tinted.frag";
    if (!WriteFile(vertexShaderPath, TextBytes(VertexShaderSource())) ||
        !WriteFile(fragmentShaderPath, TextBytes(FragmentShaderSource()))) {
        return false;
    }

    std::vector<uint8_t> effect;
    AppendText(effect, vertexShaderPath);
    AppendText(effect, fragmentShaderPath);
    effect.push_back(RenderState::DepthTesting | RenderState::DepthWriting | RenderState::FaceCulling);
    if (!WriteFile(effectPath, effect)) {
        return false;
    }

    std::vector<uint8_t> material;
    AppendText(material, effectPath);
    // The count is stored in one byte, so LoadingUniformCount must not pass 255.
    material.push_back(static_cast<uint8_t>(LoadingUniformCount));
    MaterialUniformValues tint;
    // The fragment shader adds up the 255 tints; at 1/255 each they sum to about 1, which leaves
    // the vertex colour nearly unchanged.
    std::fill(std::begin(tint.values), std::end(tint.values), 1.0f / static_cast<float>(LoadingUniformCount));
    tint.valueCount = static_cast<uint8_t>(TintType.valueCount);
    for (uint32_t i = 0; i < LoadingUniformCount; ++i) {
        uint8_t record[MaterialUniformRecordSize];
        WriteMaterialUniformRecord(tint, record);
        material.insert(material.end(), std::begin(record), std::end(record));
    }
    // The names follow the last record, in the records' order.
    for (uint32_t i = 0; i < LoadingUniformCount; ++i) {
        AppendText(material, UniformName(i));
    }
    return WriteFile(materialPath, material);
}

bool LoadingFiles::Write(uint32_t maxVertices) {
    const char* temporary = std::getenv("TMPDIR");
    std::string pattern = std::string(temporary ? temporary : "/tmp") + "/loading-bench-XXXXXX";
    // mkdtemp writes the chosen name over the X's, so it needs a writable, zero-terminated copy.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back(0);
    if (mkdtemp(name.data()) == nullptr) {
        return false;
    }
    directory = name.data();
    effectPath = directory + "/Tinted.effect";
    materialPath = directory + "/Tinted.material";
    // The sizes must match those of RegisterBenchmarks, which takes a file for each: a limit of
    // 50000 gives 1000 and 10000.
    for (uint32_t vertexCount = 1000; vertexCount <= maxVertices; vertexCount *= 10) {
        if (!WriteMesh(vertexCount)) {
            return false;
        }
    }
    return WriteMaterial();
}

void LoadingFiles::Remove() {
    // The files go first, as rmdir removes only an empty directory.
    for (const std::string& path : m_written) {
        std::remove(path.c_str());
    }
    m_written.clear();
    if (!directory.empty()) {
        rmdir(directory.c_str());
    }
}

RawFile ReadWholeFile(const char* path) {
    RawFile raw;
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        return raw;
    }
    std::fseek(file, 0, SEEK_END);
    const long size = std::ftell(file);
    std::rewind(file);
    if (size > 0) {
        // Plain new leaves the bytes unset, so the timed raw loads don't pay for zeroing them.
        raw.bytes.reset(new uint8_t[static_cast<size_t>(size)]);
        // The size is what fread delivered, so a short read shows in RawMeshLoad's size check.
        raw.size = std::fread(raw.bytes.get(), 1, static_cast<size_t>(size), file);
    }
    std::fclose(file);
    return raw;
}

// The image must hold a material file: path, zero, count byte, records, names. With a path of 20
// characters the zero is at 20 and the count at 21.
size_t MaterialNamesOffset(const RawFile& image) {
    const size_t pathLength = std::strlen(reinterpret_cast<const char*>(image.bytes.get()));
    return MaterialUniformNamesOffset(pathLength, image.bytes[pathLength + 1]);
}
