// Loading at scale: the game's mesh and material loaders against the least work that
// their files allow, both measured in this run on the same context.
//
//   mesh/V          Mesh::ReadMeshFile + Mesh::Create + Mesh::Release of a file of V vertices
//   raw-mesh/V      one fread of the same bytes + one glBufferData of them (+ the delete)
//   material        the Material's own part of Material::Load (the Effect's read and build,
//                   timed through link-time wrappers, are taken out) + Material::Release
//   raw-material    one fread of the same material file + 255 glGetUniformLocation on a
//                   freshly linked program with the same uniforms (the link is not timed)
//   material-whole  all of Material::Load with its Effect, for reference
//
// Options of Google Benchmark apply; --max-vertices N limits the mesh sizes (smoke runs).
#include "Loading/LoadingFiles.h"
#include "Support/BenchmarkDevice.h"

#include "Graphics/Effect.h"
#include "Graphics/Material.h"
#include "Graphics/Mesh.h"
#include "Graphics/OpenGlExtensions.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

LoadingFiles g_files;

void CountVertices(benchmark::State& state, uint32_t vertexCount) {
    state.counters["vertices"] = vertexCount;
    state.counters["s_per_vertex"] = benchmark::Counter(
        vertexCount, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(MeshFileSize(vertexCount)));
}

void MeshLoad(benchmark::State& state, uint32_t vertexCount, std::string path) {
    for (auto _ : state) {
        Mesh mesh;
        const bool created = mesh.Create(mesh.ReadMeshFile(path.c_str()));
        benchmark::DoNotOptimize(created);
        mesh.Release();
        if (!created || mesh.GetIndexCount() != vertexCount) {
            state.SkipWithError("the mesh did not load");
            break;
        }
    }
    CountVertices(state, vertexCount);
}

// The same bytes with nothing but the calls that cannot be left out.
void RawMeshLoad(benchmark::State& state, uint32_t vertexCount, std::string path) {
    for (auto _ : state) {
        const RawFile file = ReadWholeFile(path.c_str());
        GLuint buffer = 0;
        glGenBuffers(1, &buffer);
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(file.size), file.bytes.get(), GL_STATIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glDeleteBuffers(1, &buffer);
        if (file.size != MeshFileSize(vertexCount)) {
            state.SkipWithError("the mesh file could not be read");
            break;
        }
    }
    CountVertices(state, vertexCount);
}

// Time spent inside the Effect's read and build while a Material loads; the link-time
// wrappers below add to it.
double g_effectSeconds = 0.0;

void MaterialOwnPart(benchmark::State& state) {
    for (auto _ : state) {
        Material material;
        g_effectSeconds = 0.0;
        const Clock::time_point start = Clock::now();
        material.Load(g_files.materialPath.c_str());
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds - g_effectSeconds);
        const bool loaded = material.GetUniformCount() == LoadingUniformCount &&
                            material.GetEffect().GetProgramId() != 0 &&
                            material.GetUniforms()[LoadingUniformCount - 1].location != -1;
        material.Release();
        if (!loaded) {
            state.SkipWithError("the material did not load with all its uniforms");
            break;
        }
    }
}

void MaterialWhole(benchmark::State& state) {
    for (auto _ : state) {
        Material material;
        material.Load(g_files.materialPath.c_str());
        benchmark::DoNotOptimize(material.GetUniformCount());
        material.Release();
    }
}

// The same lookups on a program with the same uniforms, freshly linked as in Material::Load;
// only the read and the lookups are timed.
void RawMaterialLoad(benchmark::State& state) {
    for (auto _ : state) {
        Effect effect;
        effect.Create(effect.ReadEffectFile(g_files.effectPath.c_str()));
        const GLuint program = effect.GetProgramId();
        GLint lastLocation = -1;

        const Clock::time_point start = Clock::now();
        const RawFile file = ReadWholeFile(g_files.materialPath.c_str());
        const char* name = reinterpret_cast<const char*>(file.bytes.get()) + MaterialNamesOffset(file);
        for (uint32_t i = 0; i < LoadingUniformCount; ++i) {
            lastLocation = glGetUniformLocation(program, name);
            name += std::strlen(name) + 1;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());

        effect.Release();
        if (program == 0 || lastLocation == -1) {
            state.SkipWithError("the raw program has no such uniforms");
            break;
        }
    }
}

uint32_t MaxVerticesOption(int& argc, char** argv) {
    uint32_t maxVertices = 10000000;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--max-vertices") == 0 && i + 1 < argc) {
            maxVertices = static_cast<uint32_t>(std::strtoul(argv[i + 1], nullptr, 10));
            for (int j = i; j + 2 <= argc; ++j) {
                argv[j] = argv[j + 2];
            }
            argc -= 2;
            break;
        }
    }
    return maxVertices;
}

void RegisterBenchmarks(uint32_t maxVertices) {
    for (uint32_t vertexCount = 1000; vertexCount <= maxVertices; vertexCount *= 10) {
        const std::string path = g_files.MeshPath(vertexCount);
        const std::string size = std::to_string(vertexCount);
        benchmark::RegisterBenchmark(("mesh/" + size).c_str(), MeshLoad, vertexCount, path)
            ->UseRealTime()
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("raw-mesh/" + size).c_str(), RawMeshLoad, vertexCount, path)
            ->UseRealTime()
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::RegisterBenchmark("material", MaterialOwnPart)->UseManualTime()->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("raw-material", RawMaterialLoad)->UseManualTime()->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("material-whole", MaterialWhole)->UseRealTime()->Unit(benchmark::kMicrosecond);
}

}  // namespace

// The Effect's two steps as Material::Load calls them, timed (linked with --wrap).
extern "C" {
EffectImage __real__ZN6Effect14ReadEffectFileEPKc(Effect* effect, const char* path);
bool __real__ZN6Effect6CreateE12LocatedImageI15EffectImageViewE(Effect* effect, EffectImage image);

EffectImage __wrap__ZN6Effect14ReadEffectFileEPKc(Effect* effect, const char* path) {
    const Clock::time_point start = Clock::now();
    EffectImage image = __real__ZN6Effect14ReadEffectFileEPKc(effect, path);
    g_effectSeconds += std::chrono::duration<double>(Clock::now() - start).count();
    return image;
}

bool __wrap__ZN6Effect6CreateE12LocatedImageI15EffectImageViewE(Effect* effect, EffectImage image) {
    const Clock::time_point start = Clock::now();
    const bool created = __real__ZN6Effect6CreateE12LocatedImageI15EffectImageViewE(effect, std::move(image));
    g_effectSeconds += std::chrono::duration<double>(Clock::now() - start).count();
    return created;
}
}

int main(int argc, char** argv) {
    const uint32_t maxVertices = MaxVerticesOption(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (!g_files.Write(maxVertices)) {
        std::fprintf(stderr, "the benchmark's files could not be written\n");
        return 1;
    }
    if (!OpenBenchmarkDevice()) {
        std::fprintf(stderr, "the graphics device could not be set up\n");
        g_files.Remove();
        return 1;
    }
    std::printf("renderer %s\n", DescribeRenderer());
    RegisterBenchmarks(maxVertices);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    CloseBenchmarkDevice();
    g_files.Remove();
    return 0;
}
