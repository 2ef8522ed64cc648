// Frame throughput and pacing of the real frame loop: the demo scene drawn frame after frame
// through RunFrame, exactly as the main loop does, for a fixed number of frames after a
// warm-up. Prints "presented" once its first frame is presented (the start-up benchmark
// waits for that line), then "key value" lines for scripts/bench.sh; optionally writes every
// frame's time, or only the first frame's picture.
//
//   FrameBench [frame options: Support/FrameOptions.h]
//
// Built natively and for Windows (run under Wine), so it uses nothing but the game's code,
// the Win32 API and the C++ library.
#include "Support/BenchmarkDevice.h"
#include "Support/CurrentContext.h"
#include "Support/FrameOptions.h"
#include "Support/FrameTimes.h"

#include <cstdio>

namespace {

constexpr int FrameWidth = 800;
constexpr int FrameHeight = 600;

bool MeasureFrames(DemoScene& scene, int warmupCount, int frameCount, const char* frameTimesPath) {
    // The first frames also pay for the driver's shader variants; they are not the loop's cost.
    RunFrames(scene, warmupCount);
    FrameRecorder recorder(frameCount);
    RunFrames(scene, frameCount, [&](int) { recorder.FrameEnded(); });
    return recorder.Report(frameCount, frameTimesPath);
}

}  // namespace

int main(int argc, char** argv) {
    const FrameOptions options = ReadFrameOptions(argc, argv);

    if (!OpenBenchmarkDevice()) {
        std::fprintf(stderr, "the graphics device could not be set up\n");
        return 1;
    }

    bool ok = true;
    {
        DemoScene scene;
        BuildDemoScene(scene);
        ok = RunFrames(scene, 1) == 1;
        std::puts("presented");
        std::fflush(stdout);
        std::printf("renderer %s\n", DescribeRenderer());
        if (options.firstFramePath != nullptr) {
            ok = WritePresentedFrame(options.firstFramePath, FrameWidth, FrameHeight) && ok;
        } else {
            ok = MeasureFrames(scene, options.warmupCount, options.frameCount, options.frameTimesPath) && ok;
        }
        ReleaseDemoScene(scene);
    }
    CloseBenchmarkDevice();
    std::fflush(stdout);
    return ok ? 0 : 1;
}
