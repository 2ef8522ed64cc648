// ImportModel in a child process of its own, inside a box of limits, for the build. assimp's
// readers crash on some malformed files and take memory that a file's counts claim, and the
// checks before them cannot know every such file: whatever the import does, it ends only
// that model, as a failure in the builder's words, and the rest is built.
//
// The child gets, before the importer runs:
// - an address space of at most MemoryLimit(source size) beyond the builder's own, so that a
//   count in a small file cannot take the machine's memory;
// - at most CpuLimit(source size) seconds of processor time, and two minutes of wall clock
//   (the parent's deadline), so that a reader that loops or crawls ends;
// - no descriptors of the builder's but standard input, output and error and its answer
//   pipe, at most MaxImportFiles open at once, and no core file.
// Going past a limit names it. An import still running after a fortieth of its deadline
// (three seconds) is named on `progress`, so that the user sees what runs. The child sends
// the mesh, the warnings and the error back through a pipe.
//
// Tests may lower each limit (never raise one) by these environment variables, which only
// the builder reads: ASSET_BUILDER_IMPORT_MEMORY_MIB, ASSET_BUILDER_IMPORT_CPU_SECONDS and
// ASSET_BUILDER_IMPORT_DEADLINE_MS.
//
// The box needs fork(), setrlimit() and close_range(); the builder is built only where they
// exist (see Tools/AssetBuilder/CMakeLists.txt).
#pragma once

#include "MeshData.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

// A fixed part for the importer's and the builder's own structures, and a part that grows
// with the file that the importer holds, tokenises and builds a scene from.
constexpr uint64_t ImportMemoryFixed = uint64_t{1} << 30;  // 1 GiB
constexpr uint64_t ImportMemoryPerSourceByte = 16;
constexpr uint64_t ImportCpuSecondsFixed = 20;
constexpr uint64_t ImportCpuSecondsPerMebibyte = 1;
constexpr int MaxImportFiles = 16;

uint64_t MemoryLimit(uint64_t sourceSize);
uint64_t CpuLimit(uint64_t sourceSize);

bool ImportModelApart(const std::string& path, MeshData& mesh, std::vector<std::string>& warnings,
                      std::string& error, std::ostream& progress);
