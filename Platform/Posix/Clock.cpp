// The performance counter is the monotonic clock in nanoseconds.
#include "Platform/TestHooks.h"

#include <time.h>

namespace {

// Both functions first let a test hook force a failure, then check the pointer, and write the
// result only on success.
constexpr LONGLONG NanosecondsPerSecond = 1000000000;

}  // namespace

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
    if (Platform::CallFails("QueryPerformanceFrequency")) {
        return FALSE;
    }
    if (frequency == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    LONGLONG ticksPerSecond = NanosecondsPerSecond;
    // The hook can replace the default rate; the counter below still advances in nanoseconds.
    Platform::PerformanceFrequencyOverride(&ticksPerSecond);
    frequency->QuadPart = ticksPerSecond;
    return TRUE;
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
    if (Platform::CallFails("QueryPerformanceCounter")) {
        return FALSE;
    }
    timespec now;
    if (count == nullptr || clock_gettime(CLOCK_MONOTONIC, &now) != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Seconds are widened before multiplying: 3 s and 5 ns give 3000000005, beyond 32 bits.
    count->QuadPart = static_cast<LONGLONG>(now.tv_sec) * NanosecondsPerSecond + now.tv_nsec;
    return TRUE;
}
