// AssetBuilder build <assets directory> <data directory>
// AssetBuilder inspect <file>
// Exit codes: 0 done, 1 a problem with the data, 2 wrong command line.
#include "Build.h"
#include "Inspect.h"
#include "MaterialCheck.h"
#include "MessageText.h"
#include "Files.h"

#include <filesystem>
#include <iostream>
#include <string>

namespace {

constexpr int ExitSuccess = 0;
constexpr int ExitProblem = 1;
constexpr int ExitUsage = 2;

// Hands back the code as well as printing, so that main can return the call itself.
int ShowUsage() {
    std::cerr << "usage: AssetBuilder build <assets directory> <data directory>\n"
                 "       AssetBuilder inspect <mesh, effect or material file>\n";
    return ExitUsage;
}

// An effect or a material must also fit the shaders that the game will run it with, which it
// finds from the game's working directory, the one above data/.
bool CheckShaders(DataFileKind kind, const std::string& path, const ByteBlock& image, std::string& error) {
    // The map of effect sources stays empty here, so a material's effect is read as a built file
    // below the game's directory, never parsed from a source.
    GameFiles files;
    // A bare file name has no parent path, so the path is made absolute first: for
    // game/data/Cube.effect the parent is game/data, and the directory above that is game.
    files.directory = GameDirectoryAbove(std::filesystem::absolute(path).parent_path().string());
    EffectSource effect;
    MaterialSource material;
    if (kind == DataFileKind::Effect) {
        return DecodeEffectImage(path, image, effect, error) && CheckEffectShaders(effect, files, path, error);
    }
    // A mesh passes at once, as it names no shaders. For a material the decoding comes first,
    // since the uniform check reads what it fills in.
    return kind != DataFileKind::Material || (DecodeMaterialImage(path, image, material, error) &&
                                              CheckMaterialUniforms(material, files, path, error));
}

int Inspect(const std::string& path) {
    const DataFileKind kind = FindDataFileKind(path);
    // Settled by the name alone, before the file is opened, and so counted as a wrong command line
    // (2) and not as a problem with the data (1).
    if (kind == DataFileKind::Unknown) {
        std::cerr << path << ": not a mesh (.msh), effect (.effect) or material (.material) file\n";
        return ExitUsage;
    }
    ByteBlock bytes;
    std::string error;
    if (!ReadBinaryFile(path, bytes, error)) {
        std::cerr << error << '\n';
        return ExitProblem;
    }
    // InspectImage writes its own problem to the error stream, so nothing is printed here; the
    // steps before and after it return theirs in the error string.
    if (!InspectImage(kind, path, bytes.data(), bytes.size(), std::cout, std::cerr)) {
        return ExitProblem;
    }
    if (!CheckShaders(kind, path, bytes, error)) {
        std::cerr << error << '\n';
        return ExitProblem;
    }
    if (kind == DataFileKind::Effect) {
        std::cout << "  shaders: compile and link, with the three transforms as mat4\n";
    } else if (kind == DataFileKind::Material) {
        std::cout << "  shaders: each uniform is active in them, with as many components\n";
    }
    return ExitSuccess;
}

}  // namespace

int main(int argc, char** argv) {
    // Both must stand before the first message is written and last until main returns, when their
    // destructors give the streams their own buffers back.
    const EscapingStreamBuffer escapedOutput(std::cout);
    const EscapingStreamBuffer escapedProblems(std::cerr);
    const std::string command = argc > 1 ? argv[1] : "";
    // The count includes the program's name, so two directories after the command make 4, and one
    // file makes 3.
    if (command == "build" && argc == 4) {
        return BuildAllAssets(argv[2], argv[3], std::cout, std::cerr) ? ExitSuccess : ExitProblem;
    }
    if (command == "inspect" && argc == 3) {
        return Inspect(argv[2]);
    }
    return ShowUsage();
}
