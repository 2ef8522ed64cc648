#include "Game/FrameTimer.h"

#include "Platform/Win32.h"

namespace {

// Ticks are counted from startCount, the counter value when the timer started.
struct FrameTimerState {
    bool initialised = false;
    double secondsPerTick = 0.0;
    LONGLONG startCount = 0;
    LONGLONG previousTicks = 0;
    LONGLONG currentTicks = 0;
};

FrameTimerState g_frameTimer;

void InitializeIfNeeded() {
    if (!g_frameTimer.initialised) {
        FrameTimer::Initialize();
    }
}

}  // namespace

namespace FrameTimer {

// Failures are not reported: the timer stays uninitialised and the next use tries again.
bool Initialize() {
    LARGE_INTEGER frequency;
    if (!QueryPerformanceFrequency(&frequency) || frequency.QuadPart == 0) {
        return false;
    }
    g_frameTimer.secondsPerTick = 1.0 / static_cast<double>(frequency.QuadPart);

    LARGE_INTEGER count;
    if (!QueryPerformanceCounter(&count)) {
        return false;
    }
    g_frameTimer.startCount = count.QuadPart;
    g_frameTimer.initialised = true;
    return true;
}

// A sample that cannot be taken repeats the previous one, so that frame lasts 0 seconds
// rather than jumping. When the counter gives no count, the time is not lost: the next
// frame that gets one covers it. Before the timer has started there is no start count to
// measure from, so no count is read at all.
void OnNewFrame() {
    InitializeIfNeeded();
    g_frameTimer.previousTicks = g_frameTimer.currentTicks;
    if (!g_frameTimer.initialised) {
        return;
    }
    LARGE_INTEGER now;
    if (QueryPerformanceCounter(&now)) {
        g_frameTimer.currentTicks = now.QuadPart - g_frameTimer.startCount;
    }
}

// Computed from the two stored samples only, so it stays the same all through a frame.
float GetSecondsElapsedThisFrame() {
    InitializeIfNeeded();
    const LONGLONG ticks = g_frameTimer.currentTicks - g_frameTimer.previousTicks;
    return static_cast<float>(static_cast<double>(ticks) * g_frameTimer.secondsPerTick);
}

void ResetForTests() {
    g_frameTimer = FrameTimerState();
}

}  // namespace FrameTimer
