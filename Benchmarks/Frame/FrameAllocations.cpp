// Heap allocations per frame in steady state: the real frame loop, after a warm-up, with
// every allocation of the process counted (Support/AllocationCounter.cpp).
//
//   FrameAllocations [--frames N] [--warmup N]   (Support/FrameOptions.h)
#include "Support/AllocationCounter.h"
#include "Support/BenchmarkDevice.h"
#include "Support/FrameOptions.h"

#include <cstdio>
#include <new>

namespace {

// The counter must see an allocation that the program makes, or its zero means nothing.
bool CounterSeesProgramAllocations() {
    // A call of operator new, unlike a new-expression, may not be optimised away.
    StartCountingAllocations();
    void* probe = ::operator new(16);
    const AllocationCount count = StopCountingAllocations();
    ::operator delete(probe);
    return count.program == 1;
}

}  // namespace

int main(int argc, char** argv) {
    const FrameOptions options = ReadFrameOptions(argc, argv);
    if (!CounterSeesProgramAllocations()) {
        std::fprintf(stderr, "the allocation counter does not see the program's allocations\n");
        return 1;
    }
    if (!OpenBenchmarkDevice()) {
        std::fprintf(stderr, "the graphics device could not be set up\n");
        return 1;
    }
    int framesDrawn = 0;
    AllocationCount count;
    {
        DemoScene scene;
        BuildDemoScene(scene);
        RunFrames(scene, options.warmupCount);
        StartCountingAllocations();
        framesDrawn = RunFrames(scene, options.frameCount);
        count = StopCountingAllocations();
        ReleaseDemoScene(scene);
    }
    CloseBenchmarkDevice();

    const double frames = framesDrawn > 0 ? framesDrawn : 1;
    std::printf("frames %d\n", framesDrawn);
    std::printf("program-allocations %ld\n", count.program);
    std::printf("process-allocations %ld\n", count.process);
    std::printf("program-allocations-per-frame %.4f\n", count.program / frames);
    std::printf("process-allocations-per-frame %.4f\n", count.process / frames);
    return framesDrawn == options.frameCount ? 0 : 1;
}
