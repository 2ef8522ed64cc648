#include "Build.h"

#include "Inspect.h"
#include "MeshData.h"
#include "ObjImport.h"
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

using SourceBuilder = bool (*)(const std::string& sourcePath, ByteBlock& bytes, std::string& summary,
                               std::string& error);

struct SourceKind {
    const char* directory;
    const char* sourceSuffix;
    const char* outputSuffix;
    SourceBuilder build;
};

std::string SummariseMesh(const MeshData& mesh) {
    return std::to_string(mesh.vertices.size()) + " vertices, " + std::to_string(mesh.indices.size() / 3) +
           " triangles";
}

bool BuildObjMesh(const std::string& sourcePath, ByteBlock& bytes, std::string& summary, std::string& error) {
    MeshData mesh;
    if (!ImportObjMesh(sourcePath, mesh, error)) {
        return false;
    }
    bytes = EncodeMesh(mesh);
    summary = SummariseMesh(mesh);
    return true;
}

bool BuildSphereMesh(const std::string& sourcePath, ByteBlock& bytes, std::string& summary, std::string& error) {
    std::string text;
    SphereParameters sphere;
    if (!ReadTextFile(sourcePath, text, error) || !ParseSphereSource(text, sourcePath, sphere, error)) {
        return false;
    }
    const MeshData mesh = GenerateSphere(sphere);
    bytes = EncodeMesh(mesh);
    summary = SummariseMesh(mesh);
    return true;
}

bool BuildEffect(const std::string& sourcePath, ByteBlock& bytes, std::string& summary, std::string& error) {
    std::string text;
    EffectSource effect;
    if (!ReadTextFile(sourcePath, text, error) || !ParseEffectSource(text, sourcePath, effect, error)) {
        return false;
    }
    bytes = EncodeEffect(effect);
    summary = "render states " + NameRenderStates(effect.renderStates);
    return true;
}

bool BuildMaterial(const std::string& sourcePath, ByteBlock& bytes, std::string& summary, std::string& error) {
    std::string text;
    MaterialSource material;
    if (!ReadTextFile(sourcePath, text, error) || !ParseMaterialSource(text, sourcePath, material, error)) {
        return false;
    }
    bytes = EncodeMaterial(material);
    const size_t uniformCount = material.uniforms.size();
    summary = "effect " + material.effectPath + ", " + std::to_string(uniformCount) +
              (uniformCount == 1 ? " uniform" : " uniforms");
    return true;
}

const SourceKind SourceKinds[] = {
    {"Meshes", ".obj", ".msh", BuildObjMesh},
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

bool BuildSource(const Source& source, const std::string& dataDirectory, std::ostream& out, std::ostream& problems) {
    const std::string outputPath = (fs::path(dataDirectory) / source.outputName).generic_string();
    ByteBlock bytes;
    std::string summary;
    std::string error;
    if (!source.kind->build(source.path, bytes, summary, error) || !CheckOutput(outputPath, bytes, error) ||
        !WriteBinaryFile(outputPath, bytes, error)) {
        problems << error << '\n';
        return false;
    }
    out << outputPath << ": " << bytes.size() << " bytes, " << summary << " (from " << source.path << ")\n";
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
    bool allBuilt = true;
    for (const Source& source : sources) {
        allBuilt = BuildSource(source, dataDirectory, out, problems) && allBuilt;
    }
    return allBuilt;
}
