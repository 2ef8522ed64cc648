#include "Build.h"

#include "Inspect.h"
#include "MeshData.h"
#include "MaterialCheck.h"
#include "ModelImport.h"
#include "SphereGenerator.h"
#include "TextAssets.h"
#include "TextLines.h"

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct BuiltFile {
    ByteBlock bytes;
    std::string summary;
    std::vector<std::string> warnings;
    std::string error;
};

using SourceBuilder = bool (*)(const std::string& sourcePath, const GameFiles& files, BuiltFile& built);

struct SourceKind {
    const char* directory;
    const char* sourceSuffix;
    const char* outputSuffix;
    SourceBuilder build;
};

std::string SummariseMesh(const MeshData& mesh) {
    return std::to_string(mesh.vertices.size()) + " vertices, " + std::to_string(mesh.indices.size() / 3) +
           " triangles, " + DescribeExtent(FindExtent(mesh));
}

void TakeMesh(const MeshData& mesh, BuiltFile& built) {
    built.bytes = EncodeMesh(mesh);
    built.summary = SummariseMesh(mesh);
}

bool BuildModelMesh(const std::string& sourcePath, const GameFiles&, BuiltFile& built) {
    MeshData mesh;
    if (!ImportModel(sourcePath, mesh, built.warnings, built.error)) {
        return false;
    }
    TakeMesh(mesh, built);
    return true;
}

bool BuildSphereMesh(const std::string& sourcePath, const GameFiles&, BuiltFile& built) {
    std::string text;
    SphereParameters sphere;
    if (!ReadTextFile(sourcePath, text, built.error) || !ParseSphereSource(text, sourcePath, sphere, built.error)) {
        return false;
    }
    TakeMesh(GenerateSphere(sphere), built);
    return true;
}

bool BuildEffect(const std::string& sourcePath, const GameFiles& files, BuiltFile& built) {
    std::string text;
    EffectSource effect;
    if (!ReadTextFile(sourcePath, text, built.error) || !ParseEffectSource(text, sourcePath, effect, built.error) ||
        !CheckEffectShaders(effect, files, sourcePath, built.error)) {
        return false;
    }
    built.bytes = EncodeEffect(effect);
    built.summary = "render states " + NameRenderStates(effect.renderStates);
    return true;
}

bool BuildMaterial(const std::string& sourcePath, const GameFiles& files, BuiltFile& built) {
    std::string text;
    MaterialSource material;
    if (!ReadTextFile(sourcePath, text, built.error) ||
        !ParseMaterialSource(text, sourcePath, material, built.error) ||
        !CheckMaterialUniforms(material, files, sourcePath, built.error)) {
        return false;
    }
    built.bytes = EncodeMaterial(material);
    const size_t uniformCount = material.uniforms.size();
    built.summary = "effect " + material.effectPath + ", " + std::to_string(uniformCount) +
                    (uniformCount == 1 ? " uniform" : " uniforms");
    return true;
}

const SourceKind SourceKinds[] = {
    {"Meshes", ".obj", ".msh", BuildModelMesh},
    {"Meshes", ".gltf", ".msh", BuildModelMesh},
    {"Meshes", ".glb", ".msh", BuildModelMesh},
    {"Meshes", ".fbx", ".msh", BuildModelMesh},
    {"Meshes", ".dae", ".msh", BuildModelMesh},
    {"Meshes", ".ply", ".msh", BuildModelMesh},
    {"Meshes", ".sphere", ".msh", BuildSphereMesh},
    {"Effects", ".effect.txt", ".effect", BuildEffect},
    {"Materials", ".material.txt", ".material", BuildMaterial},
};

bool HasSuffix(const std::string& text, const std::string& suffix) {
    return text.size() > suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

struct Source {
    std::string path;
    std::string outputName;
    const SourceKind* kind;
};

std::vector<Source> FindSources(const std::string& assetsDirectory) {
    std::vector<Source> sources;
    for (const SourceKind& kind : SourceKinds) {
        std::error_code ignored;
        const fs::path directory = fs::path(assetsDirectory) / kind.directory;
        for (const fs::directory_entry& entry : fs::directory_iterator(directory, ignored)) {
            const std::string fileName = entry.path().filename().string();
            if (entry.is_regular_file(ignored) && HasSuffix(fileName, kind.sourceSuffix)) {
                const std::string stem = fileName.substr(0, fileName.size() - std::string(kind.sourceSuffix).size());
                sources.push_back({entry.path().generic_string(), stem + kind.outputSuffix, &kind});
            }
        }
    }
    std::sort(sources.begin(), sources.end(),
              [](const Source& a, const Source& b) { return a.outputName < b.outputName; });
    return sources;
}

// Two sources for one output would make the result depend on which came last.
bool FindDuplicateOutputs(const std::vector<Source>& sources, std::ostream& problems) {
    bool found = false;
    for (size_t i = 1; i < sources.size(); ++i) {
        if (sources[i].outputName == sources[i - 1].outputName) {
            problems << sources[i].path << ": " << sources[i - 1].path << " also makes " << sources[i].outputName
                     << '\n';
            found = true;
        }
    }
    return found;
}

// What the builder writes must pass the game's own checks.
bool CheckOutput(const std::string& outputPath, const ByteBlock& bytes, std::string& error) {
    std::ostringstream ignored;
    std::ostringstream problems;
    if (!InspectImage(FindDataFileKind(outputPath), outputPath, bytes.data(), bytes.size(), ignored, problems)) {
        error = problems.str();
        while (!error.empty() && error.back() == '\n') {
            error.pop_back();
        }
        return false;
    }
    return true;
}

// The effects of this build, by the path that materials name them with.
GameFiles FindGameFiles(const std::string& assetsDirectory, const std::vector<Source>& sources) {
    GameFiles files;
    files.directory = GameDirectoryAbove(assetsDirectory);
    for (const Source& source : sources) {
        if (source.kind->build == BuildEffect) {
            files.effectSources["data/" + source.outputName] = source.path;
        }
    }
    return files;
}

bool BuildSource(const Source& source, const GameFiles& files, const std::string& dataDirectory, std::ostream& out,
                 std::ostream& problems) {
    const std::string outputPath = (fs::path(dataDirectory) / source.outputName).generic_string();
    BuiltFile built;
    const bool written = source.kind->build(source.path, files, built) &&
                         CheckOutput(outputPath, built.bytes, built.error) &&
                         WriteBinaryFile(outputPath, built.bytes, built.error);
    for (const std::string& warning : built.warnings) {
        problems << warning << '\n';
    }
    if (!written) {
        problems << built.error << '\n';
        return false;
    }
    out << outputPath << ": " << built.bytes.size() << " bytes, " << built.summary << " (from " << source.path
        << ")\n";
    return true;
}

}  // namespace

bool BuildAllAssets(const std::string& assetsDirectory, const std::string& dataDirectory, std::ostream& out,
                    std::ostream& problems) {
    const std::vector<Source> sources = FindSources(assetsDirectory);
    if (sources.empty()) {
        problems << assetsDirectory << ": no sources found in Meshes/, Effects/ or Materials/\n";
        return false;
    }
    if (FindDuplicateOutputs(sources, problems)) {
        return false;
    }
    std::error_code error;
    fs::create_directories(dataDirectory, error);
    if (error) {
        problems << dataDirectory << ": cannot create the directory: " << error.message() << '\n';
        return false;
    }
    const GameFiles files = FindGameFiles(assetsDirectory, sources);
    bool allBuilt = true;
    for (const Source& source : sources) {
        allBuilt = BuildSource(source, files, dataDirectory, out, problems) && allBuilt;
    }
    return allBuilt;
}
