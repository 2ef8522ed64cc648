// The time of every frame of a frame loop, and the figures scripts/bench.sh reads from it:
// the rate, the median, the 99th percentile, the worst frame and the frames that took more
// than twice the median. Shared by the game's frame benchmark and the peer, so that both are
// measured the same way; it uses nothing but the C++ library.
#pragma once

#include <chrono>
#include <vector>

class FrameRecorder {
public:
    // Room for every frame is taken here, so that recording allocates nothing per frame.
    explicit FrameRecorder(int frameCount);
    // Called once a frame is presented: its time is the time since the previous one ended.
    void FrameEnded();

    // Prints the figures and, given a path, writes every frame's time there; false when fewer
    // frames than expected were recorded or the file could not be written.
    bool Report(int expectedFrames, const char* frameTimesPath) const;

private:
    int FramesRecorded() const { return static_cast<int>(m_milliseconds.size()); }
    void Print() const;
    bool WriteFrameTimes(const char* path) const;

    using Clock = std::chrono::steady_clock;
    Clock::time_point m_start;
    Clock::time_point m_previous;
    std::vector<double> m_milliseconds;
};

// The first frame as "P6" PPM, top row first, from the rows glReadPixels gives (bottom row
// first, RGB bytes): the peer's test compares it with the game's.
bool WritePortablePixmap(const char* path, int width, int height, const std::vector<unsigned char>& bottomUpRgb);
