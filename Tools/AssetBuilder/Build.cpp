#include "Build.h"

#include "ApartImport.h"
#include "Inspect.h"
#include "MaterialCheck.h"
#include "MeshCheck.h"
#include "MeshData.h"
#include "MessageText.h"
#include "ModelFormats.h"
#include "ModelImport.h"
#include "SphereGenerator.h"
#include "TextAssets.h"
#include "Files.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <set>
#include <filesystem>
#include <sstream>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct BuiltFile {
    ByteBlock bytes;
    std::string summary;
    uint64_t triangles = 0;  // a mesh's, counted against the build's budget
    std::vector<std::string> warnings;
    std::string error;
    std::ostream& progress;               // for what the user should see while the build runs
    std::vector<std::string> imageFiles;  // that a model uses
};

using SourceBuilder = bool (*)(const std::string& sourcePath, const GameFiles& files, BuiltFile& built);

struct SourceKind {
    const char* directory;
    const char* sourceSuffix;
    const char* outputSuffix;
    SourceBuilder build;
};

std::string SummariseMesh(const MeshData& mesh) {
    std::string summary = std::to_string(mesh.vertices.size()) + " vertices, " +
                          std::to_string(mesh.indices.size() / 3) + " triangles, " + DescribeExtent(FindExtent(mesh));
    for (const std::string& note : mesh.colourNotes) {
        summary += "; " + note;
    }
    return summary;
}

std::string DescribeOverFileBudget(uint64_t size) {
    return "the file would have " + std::to_string(size) + " bytes, more than the " +
           std::to_string(MaxOutputFileSize) + " an output file may have";
}

// Its size is known from its counts, before any of its bytes are made.
bool TakeMesh(const std::string& sourcePath, const MeshData& mesh, BuiltFile& built) {
    const uint64_t size = MeshFileSize(mesh);
    if (size > MaxOutputFileSize) {
        built.error = sourcePath + ": " + DescribeOverFileBudget(size);
        return false;
    }
    built.bytes = EncodeMesh(mesh);
    built.summary = SummariseMesh(mesh);
    built.triangles = mesh.indices.size() / 3;
    return true;
}

bool BuildModelMesh(const std::string& sourcePath, const GameFiles&, BuiltFile& built) {
    MeshData mesh;
    // What the child process sends back is checked again here, as any reader's result.
    const bool imported = ImportModelApart(sourcePath, mesh, built.warnings, built.error, built.progress);
    built.imageFiles = mesh.imageFiles;
    return imported && CheckMeshResult(sourcePath, mesh, {}, built.error) && TakeMesh(sourcePath, mesh, built);
}

bool BuildSphereMesh(const std::string& sourcePath, const GameFiles&, BuiltFile& built) {
    std::string text;
    SphereParameters sphere;
    if (!ReadTextFile(sourcePath, text, built.error) || !ParseSphereSource(text, sourcePath, sphere, built.error)) {
        return false;
    }
    return TakeMesh(sourcePath, GenerateSphere(sphere), built);
}

bool BuildEffect(const std::string& sourcePath, const GameFiles& files, BuiltFile& built) {
    std::string text;
    EffectSource effect;
    if (!ReadTextFile(sourcePath, text, built.error) || !ParseEffectSource(text, sourcePath, effect, built.error) ||
        !CheckEffectPaths(effect, files.directory, sourcePath, built.error) ||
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
    if (!ReadTextFile(sourcePath, text, built.error) || !ParseMaterialSource(text, sourcePath, material, built.error) ||
        !CheckMaterialPaths(material, files.directory, sourcePath, built.error) ||
        !CheckMaterialUniforms(material, files, sourcePath, built.error)) {
        return false;
    }
    built.bytes = EncodeMaterial(material);
    const size_t uniformCount = material.uniforms.size();
    built.summary = "effect " + material.effectPath + ", " + std::to_string(uniformCount) +
                    (uniformCount == 1 ? " uniform" : " uniforms");
    return true;
}

// Every model format of the table (ModelFormats.h), then the builder's own sources.
std::vector<SourceKind> ListSourceKinds() {
    std::vector<SourceKind> kinds;
    for (const ModelFormat& format : ModelFormats()) {
        kinds.push_back({"Meshes", format.suffix, ".msh", BuildModelMesh});
    }
    kinds.push_back({"Meshes", ".sphere", ".msh", BuildSphereMesh});
    kinds.push_back({"Effects", ".effect.txt", ".effect", BuildEffect});
    kinds.push_back({"Materials", ".material.txt", ".material", BuildMaterial});
    return kinds;
}

const std::vector<SourceKind> SourceKinds = ListSourceKinds();

struct Source {
    std::string path;
    std::string outputName;
    const SourceKind* kind;
};

std::string InLowerCase(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

// The kind of source that the file is, or would be with its suffix in lower case.
const SourceKind* FindSourceKind(const std::string& directory, const std::string& fileName, bool anyCase) {
    const std::string name = anyCase ? InLowerCase(fileName) : fileName;
    for (const SourceKind& kind : SourceKinds) {
        if (directory == kind.directory && HasSuffix(name, kind.sourceSuffix)) {
            return &kind;
        }
    }
    return nullptr;
}

// Files that models bring along and that are read with them: their formats' companions and
// the import settings.
bool IsCompanion(const std::string& fileName) {
    for (const ModelFormat& format : ModelFormats()) {
        if (format.companionSuffix && HasSuffix(fileName, format.companionSuffix)) {
            return true;
        }
    }
    return HasSuffix(fileName, ImportSettingsSuffix);
}

std::vector<std::string> SourceDirectories() {
    std::vector<std::string> directories;
    for (const SourceKind& kind : SourceKinds) {
        if (std::find(directories.begin(), directories.end(), kind.directory) == directories.end()) {
            directories.push_back(kind.directory);
        }
    }
    return directories;
}

std::string ListSuffixes(const std::string& directory) {
    std::string list;
    for (const SourceKind& kind : SourceKinds) {
        list += directory == kind.directory ? std::string(list.empty() ? "" : ", ") + kind.sourceSuffix : "";
    }
    return list;
}

std::vector<fs::path> SortedFiles(const fs::path& directory) {
    std::vector<fs::path> files;
    std::error_code ignored;
    for (const fs::directory_entry& entry : fs::directory_iterator(directory, ignored)) {
        if (entry.is_regular_file(ignored)) {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::string ComparablePath(const fs::path& path) {
    std::error_code ignored;
    return fs::weakly_canonical(path, ignored).generic_string();
}

// A file that the builder passes over would otherwise go unnoticed: a model saved as
// Pyramid.GLB, or a .blend file, builds nothing. The images that models use are read with
// them.
void WarnAboutFilesNotBuilt(const std::string& assetsDirectory, const std::set<std::string>& imageFiles,
                            std::ostream& problems) {
    for (const std::string& directory : SourceDirectories()) {
        for (const fs::path& file : SortedFiles(fs::path(assetsDirectory) / directory)) {
            const std::string fileName = file.filename().string();
            if (FindSourceKind(directory, fileName, false) || (directory == "Meshes" && IsCompanion(fileName)) ||
                imageFiles.count(ComparablePath(file)) > 0) {
                continue;
            }
            const SourceKind* kind = FindSourceKind(directory, fileName, true);
            problems << file.generic_string() << ": warning: "
                     << (kind ? "the builder reads " + std::string(kind->sourceSuffix) +
                                    " in lower case only; rename the file to build it"
                              : "not a kind of source that the builder reads (" + ListSuffixes(directory) +
                                    "); nothing is built from it")
                     << '\n';
        }
    }
}

// The game still loads a file that no source makes any more, as if it were up to date; and
// what a cut build left behind would stay there for good.
void WarnAboutStaleOutputs(const std::vector<Source>& sources, const std::string& dataDirectory,
                           std::ostream& problems) {
    for (const fs::path& file : SortedFiles(dataDirectory)) {
        const std::string fileName = file.filename().string();
        const bool built = std::any_of(sources.begin(), sources.end(),
                                       [&](const Source& source) { return source.outputName == fileName; });
        const bool output = std::any_of(SourceKinds.begin(), SourceKinds.end(), [&](const SourceKind& kind) {
            return HasSuffix(fileName, kind.outputSuffix);
        });
        if (output && !built) {
            problems << file.generic_string()
                     << ": warning: no source in the assets makes this file any more, but the game still loads it; "
                        "remove it, or bring back its source\n";
        }
        // The builder writes only to names it creates new, so it never reuses nor removes one.
        if (HasSuffix(fileName, ".partial")) {
            problems << file.generic_string()
                     << ": warning: part of a file, left by a build that was cut short; remove it\n";
        }
    }
}

std::vector<Source> FindSources(const std::string& assetsDirectory) {
    std::vector<Source> sources;
    for (const SourceKind& kind : SourceKinds) {
        std::error_code ignored;
        const fs::path directory = fs::path(assetsDirectory) / kind.directory;
        for (const fs::directory_entry& entry : fs::directory_iterator(directory, ignored)) {
            const std::string fileName = entry.path().filename().string();
            // Whatever the entry is: one that is not a file is reported when it is read,
            // rather than skipped without a word.
            if (HasSuffix(fileName, kind.sourceSuffix)) {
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

// What the build made of its sources, for its closing line.
struct BuildTally {
    int changed = 0;
    int unchanged = 0;
    int failed = 0;
    std::set<std::string> imageFiles;  // that the models use, as ComparablePath gives them
    uint64_t triangles = 0;
};

// The meshes that together would pass the build's budget are refused, each naming the sum.
bool CheckBuildBudget(const Source& source, BuiltFile& built, BuildTally& tally) {
    if (tally.triangles + built.triangles > MaxBuildTriangles) {
        built.error = source.path + ": the build would have " + std::to_string(tally.triangles + built.triangles) +
                      " triangles with this mesh, more than the " + std::to_string(MaxBuildTriangles) +
                      " a build may have";
        return false;
    }
    tally.triangles += built.triangles;
    return true;
}

bool CheckFileBudget(const Source& source, BuiltFile& built) {
    if (built.bytes.size() > MaxOutputFileSize) {
        built.error = source.path + ": " + DescribeOverFileBudget(built.bytes.size());
        return false;
    }
    return true;
}

// Only a file whose bytes change is written, and named: the rest keep their times, so that
// what a change of the sources did shows, to the artist and to make alike.
void BuildSource(const Source& source, const GameFiles& files, const std::string& dataDirectory, std::ostream& out,
                 std::ostream& problems, BuildTally& tally) {
    // A newline in it would start a line of its own in every message that names the file,
    // and its output's name would hold it too.
    if (ShowName(source.path) != source.path) {
        problems << ShowName(source.path)
                 << ": the file's name holds a control character; rename the file to build it\n";
        ++tally.failed;
        return;
    }
    const std::string outputPath = (fs::path(dataDirectory) / source.outputName).generic_string();
    BuiltFile built = {{}, {}, 0, {}, {}, out, {}};
    bool changed = false;
    const bool written = source.kind->build(source.path, files, built) && CheckFileBudget(source, built) &&
                         CheckOutput(outputPath, built.bytes, built.error) && CheckBuildBudget(source, built, tally) &&
                         WriteChangedFile(outputPath, built.bytes, changed, built.error);
    for (const std::string& image : built.imageFiles) {
        tally.imageFiles.insert(ComparablePath(image));
    }
    const std::vector<std::string> fileWarnings = TakeFileWarnings();
    built.warnings.insert(built.warnings.end(), fileWarnings.begin(), fileWarnings.end());
    for (const std::string& warning : built.warnings) {
        problems << warning << '\n';
    }
    if (!written) {
        problems << built.error << '\n';
        ++tally.failed;
    } else if (changed) {
        out << "wrote " << outputPath << ": " << built.bytes.size() << " bytes, " << built.summary << " (from "
            << source.path << ")\n";
        ++tally.changed;
    } else {
        ++tally.unchanged;
    }
}

std::string CountFiles(int count, const char* what) {
    return std::to_string(count) + (count == 1 ? " file " : " files ") + what;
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
    WarnAboutStaleOutputs(sources, dataDirectory, problems);
    std::error_code error;
    fs::create_directories(dataDirectory, error);
    if (error) {
        problems << dataDirectory << ": cannot create the directory: " << error.message() << '\n';
        return false;
    }
    const GameFiles files = FindGameFiles(assetsDirectory, sources);
    BuildTally tally;
    for (const Source& source : sources) {
        BuildSource(source, files, dataDirectory, out, problems, tally);
    }
    WarnAboutFilesNotBuilt(assetsDirectory, tally.imageFiles, problems);
    out << CountFiles(tally.changed, "changed") << ", " << tally.unchanged << " unchanged"
        << (tally.failed > 0 ? ", " + std::to_string(tally.failed) + " not built" : std::string()) << '\n';
    return tally.failed == 0;
}
