// The options of the programs that run the demo scene's frame loop (FrameBench, its peer, and
// FrameAllocations), with their defaults, so that each measures the same frames unless told:
//
//   [--frames N] [--warmup N] [--frame-times FILE] [--first-frame FILE.ppm]
//
// --frames     how many frames are measured (default 1000)
// --warmup     how many frames run before, unmeasured (default 50): the first ones also pay
//              for the driver's shader variants
// --frame-times  a file to write every measured frame's time into
// --first-frame  a file to write the first frame's picture into, instead of measuring
#pragma once

#include "Support/Arguments.h"

struct FrameOptions {
    int frameCount;
    int warmupCount;
    const char* frameTimesPath;  // nullptr: not written
    const char* firstFramePath;  // nullptr: the frames are measured
};

inline FrameOptions ReadFrameOptions(int argc, char** argv) {
    return {static_cast<int>(FindNumberOption(argc, argv, "--frames", 1000)),
            static_cast<int>(FindNumberOption(argc, argv, "--warmup", 50)), FindOption(argc, argv, "--frame-times"),
            FindOption(argc, argv, "--first-frame")};
}
