/*
 * Times a frame loop in memory and turns the times into printed figures and, on request, a file.
 * The clock starts when the recorder is constructed, so the first frame's time includes whatever
 * runs between construction and its end. The report is read after the last frame. The picture
 * writer shares no state with the recorder.
 */
#include "Support/FrameTimes.h"

#include <algorithm>
#include <cstdio>

namespace {

// Taken by value because nth_element reorders it, while the recorder's own times must stay in
// frame order for the file.
double Percentile(std::vector<double> values, double fraction) {
    if (values.empty()) {
        return 0.0;
    }
    // Rounds down: of 1000 values, 0.5 picks index 499 and 0.99 picks index 989.
    const size_t rank = static_cast<size_t>(fraction * static_cast<double>(values.size() - 1));
    std::nth_element(values.begin(), values.begin() + static_cast<long>(rank), values.end());
    return values[rank];
}

}  // namespace

FrameRecorder::FrameRecorder(int frameCount) : m_start(Clock::now()), m_previous(m_start) {
    m_milliseconds.reserve(static_cast<size_t>(frameCount));
}

void FrameRecorder::FrameEnded() {
    const Clock::time_point now = Clock::now();
    // Growing the vector would allocate in the middle of a measurement, so frames past the
    // reserved room are not stored.
    if (m_milliseconds.size() < m_milliseconds.capacity()) {
        m_milliseconds.push_back(std::chrono::duration<double, std::milli>(now - m_previous).count());
    }
    m_previous = now;
}

void FrameRecorder::Print() const {
    const double seconds = std::chrono::duration<double>(m_previous - m_start).count();
    const double median = Percentile(m_milliseconds, 0.5);
    const double worst = m_milliseconds.empty() ? 0.0 : *std::max_element(m_milliseconds.begin(), m_milliseconds.end());
    const long overTwiceMedian =
        std::count_if(m_milliseconds.begin(), m_milliseconds.end(), [&](double ms) { return ms > 2.0 * median; });
    std::printf("frames %d\n", FramesRecorded());
    std::printf("seconds %.6f\n", seconds);
    std::printf("fps %.2f\n", seconds > 0.0 ? FramesRecorded() / seconds : 0.0);
    std::printf("frame-ms-median %.4f\n", median);
    std::printf("frame-ms-p99 %.4f\n", Percentile(m_milliseconds, 0.99));
    std::printf("frame-ms-worst %.4f\n", worst);
    std::printf("frames-over-twice-median %ld\n", overTwiceMedian);
}

bool FrameRecorder::WriteFrameTimes(const char* path) const {
    FILE* file = std::fopen(path, "w");
    if (file == nullptr) {
        std::fprintf(stderr, "cannot write %s\n", path);
        return false;
    }
    for (size_t i = 0; i < m_milliseconds.size(); ++i) {
        std::fprintf(file, "%zu %.4f\n", i, m_milliseconds[i]);
    }
    return std::fclose(file) == 0;
}

bool FrameRecorder::Report(int expectedFrames, const char* frameTimesPath) const {
    Print();
    const bool ok = FramesRecorded() == expectedFrames;
    // The write comes before the && so that a run short of frames still leaves its file.
    return frameTimesPath == nullptr ? ok : WriteFrameTimes(frameTimesPath) && ok;
}

bool WritePortablePixmap(const char* path, int width, int height, const std::vector<unsigned char>& bottomUpRgb) {
    FILE* file = std::fopen(path, "wb");
    if (file == nullptr) {
        std::fprintf(stderr, "cannot write %s\n", path);
        return false;
    }
    std::fprintf(file, "P6\n%d %d\n255\n", width, height);
    const size_t rowBytes = static_cast<size_t>(width) * 3;
    for (int row = height - 1; row >= 0; --row) {
        std::fwrite(bottomUpRgb.data() + static_cast<size_t>(row) * rowBytes, 1, rowBytes, file);
    }
    // Buffered output may reach the disk only here, so closing can fail, for instance on a full
    // disk.
    return std::fclose(file) == 0;
}
