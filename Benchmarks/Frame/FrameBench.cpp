// Frame throughput of the real frame loop: the demo scene drawn frame after frame through
// RunFrame, exactly as the main loop does, for a fixed number of frames after a warm-up.
// Prints "key value" lines for scripts/bench.sh and optionally writes every frame's time.
//
//   FrameBench [--frames N] [--warmup N] [--frame-times FILE]
//
// Built natively and for Windows (run under Wine), so it uses nothing but the game's code,
// the Win32 API and the C++ library.
#include "Support/Arguments.h"
#include "Support/BenchmarkDevice.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct FrameRun {
    int framesDrawn = 0;
    double seconds = 0.0;
    std::vector<double> frameMilliseconds;  // the time from the end of one frame to the end of the next
};

FrameRun MeasureFrames(DemoScene& scene, int frameCount) {
    FrameRun run;
    run.frameMilliseconds.resize(static_cast<size_t>(frameCount));
    const Clock::time_point start = Clock::now();
    Clock::time_point previous = start;
    run.framesDrawn = RunFrames(scene, frameCount, [&](int frame) {
        const Clock::time_point now = Clock::now();
        run.frameMilliseconds[static_cast<size_t>(frame)] =
            std::chrono::duration<double, std::milli>(now - previous).count();
        previous = now;
    });
    run.seconds = std::chrono::duration<double>(previous - start).count();
    run.frameMilliseconds.resize(static_cast<size_t>(run.framesDrawn));
    return run;
}

double Percentile(std::vector<double> values, double fraction) {
    if (values.empty()) {
        return 0.0;
    }
    const size_t rank = static_cast<size_t>(fraction * static_cast<double>(values.size() - 1));
    std::nth_element(values.begin(), values.begin() + static_cast<long>(rank), values.end());
    return values[rank];
}

bool WriteFrameTimes(const char* path, const std::vector<double>& frameMilliseconds) {
    FILE* file = std::fopen(path, "w");
    if (file == nullptr) {
        std::fprintf(stderr, "cannot write %s\n", path);
        return false;
    }
    for (size_t i = 0; i < frameMilliseconds.size(); ++i) {
        std::fprintf(file, "%zu %.4f\n", i, frameMilliseconds[i]);
    }
    return std::fclose(file) == 0;
}

void PrintRun(const FrameRun& run) {
    std::printf("frames %d\n", run.framesDrawn);
    std::printf("seconds %.6f\n", run.seconds);
    std::printf("fps %.2f\n", run.seconds > 0.0 ? run.framesDrawn / run.seconds : 0.0);
    std::printf("frame-ms-median %.4f\n", Percentile(run.frameMilliseconds, 0.5));
    std::printf("frame-ms-p99 %.4f\n", Percentile(run.frameMilliseconds, 0.99));
}

}  // namespace

int main(int argc, char** argv) {
    const int frameCount = static_cast<int>(FindNumberOption(argc, argv, "--frames", 1000));
    const int warmupCount = static_cast<int>(FindNumberOption(argc, argv, "--warmup", 50));
    const char* frameTimesPath = FindOption(argc, argv, "--frame-times");

    if (!OpenBenchmarkDevice()) {
        std::fprintf(stderr, "the graphics device could not be set up\n");
        return 1;
    }
    std::printf("renderer %s\n", DescribeRenderer());

    bool ok = true;
    {
        DemoScene scene;
        BuildDemoScene(scene);
        // The first frames also pay for the driver's shader variants; they are not the loop's cost.
        RunFrames(scene, warmupCount);
        const FrameRun run = MeasureFrames(scene, frameCount);
        PrintRun(run);
        ok = run.framesDrawn == frameCount;
        if (frameTimesPath != nullptr) {
            ok = WriteFrameTimes(frameTimesPath, run.frameMilliseconds) && ok;
        }
        ReleaseBenchmarkScene(scene);
    }
    CloseBenchmarkDevice();
    std::fflush(stdout);
    return ok ? 0 : 1;
}
