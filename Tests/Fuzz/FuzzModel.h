// Shared by the fuzz targets of the builder's model import: the input becomes a model file
// (and for some formats a file beside it) in a folder of this process's own, and the import
// either gives a mesh that the game's own check accepts, or fails with the builder's message.
// A crash, a sanitizer's report, a leak, a hang (-timeout) or a blown memory limit in this
// process is what libFuzzer keeps.
//
// A format that the builder's own code reads is imported in this process, where a crash is a
// fault of ours. A format that assimp reads is imported as the build imports it, in the box
// of ImportModelApart: a crash or a limit there is that model's failure in the builder's
// words, which the target checks like any other; the checks made before assimp also run in
// this process, so that libFuzzer steers by them and sees their faults.
#pragma once

#include "ApartImport.h"
#include "FuzzExpect.h"
#include "MeshData.h"
#include "ModelImport.h"
#include "Files.h"
#include "ModelFormats.h"

#include "Graphics/DataFormats.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include <unistd.h>

// The folder of this process's model files; made once, removed when the process ends. A
// plain array, which no destructor takes away before the removal runs.
inline const char* ModelFolder() {
    static char folder[] = "/tmp/ModelFuzzer-XXXXXX";
    static const bool made = [] {
        FUZZ_EXPECT(mkdtemp(folder) != nullptr);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        });
        return true;
    }();
    (void)made;
    return folder;
}

inline std::string WriteModelFile(const std::string& name, const uint8_t* data, size_t size) {
    const std::string path = std::string(ModelFolder()) + "/" + name;
    FILE* file = std::fopen(path.c_str(), "wb");
    FUZZ_EXPECT(file != nullptr);
    FUZZ_EXPECT(size == 0 || std::fwrite(data, 1, size, file) == size);
    std::fclose(file);
    return path;
}

// The part of the input after the first line "%%", written as `name` beside the model; the
// part before it is returned as the model's size. Without the line nothing is beside it.
inline size_t SplitOffCompanion(const uint8_t* data, size_t size, const std::string& name) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t line = input.find("\n%%\n");
    const size_t modelSize = line == std::string::npos ? size : line + 1;
    const size_t companion = line == std::string::npos ? size : line + 4;
    WriteModelFile(name, data + companion, size - companion);
    return modelSize;
}

enum class ImportPlace { InThisProcess, InTheBox };

inline bool ImportAt(ImportPlace place, const std::string& path, MeshData& mesh, std::vector<std::string>& warnings,
              std::string& error) {
    if (place == ImportPlace::InThisProcess) {
        return ImportModel(path, mesh, warnings, error);
    }
    const ModelFormat* format = FindModelFormat(path);
    ByteBlock bytes;
    std::string ignored;
    if (format && format->check && ReadBinaryFile(path, bytes, ignored)) {
        format->check(bytes);
    }
    std::ostream progress(nullptr);  // nothing to see
    return ImportModelApart(path, mesh, warnings, error, progress);
}

// Imports `name` written from the input, under a default colour, and checks the outcome.
inline void ImportFuzzedModel(const std::string& name, const uint8_t* data, size_t size,
                              ImportPlace place = ImportPlace::InTheBox) {
    const std::string settings = "default-colour 0.5 0.5 0.5\n";
    WriteModelFile(std::filesystem::path(name).stem().string() + ".import.txt",
                   reinterpret_cast<const uint8_t*>(settings.data()), settings.size());
    const std::string path = WriteModelFile(name, data, size);
    MeshData mesh;
    std::vector<std::string> warnings;
    std::string error;
    if (!ImportAt(place, path, mesh, warnings, error)) {
        // One message, naming the model or a file beside it.
        FUZZ_EXPECT(error.compare(0, std::strlen(ModelFolder()), ModelFolder()) == 0);
        return;
    }
    FUZZ_EXPECT(error.empty());
    FUZZ_EXPECT(!mesh.indices.empty() && mesh.indices.size() % 3 == 0);
    // What the builder would write passes the game's check of mesh files.
    const ByteBlock image = EncodeMesh(mesh);
    MeshImageView view;
    FUZZ_EXPECT(ViewMeshImage(image.data(), image.size(), view).empty());
}
