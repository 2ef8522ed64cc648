// The performance counter, as the frame timer uses it.
#include "Platform/Win32.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

// Neighbouring readings are compared, since `previous` moves on each turn. Equal readings pass,
// because two calls can fall within the same tick.
TEST(PerformanceCounter, NeverRunsBackwards) {
    LARGE_INTEGER previous = {};
    ASSERT_TRUE(QueryPerformanceCounter(&previous));
    for (int i = 0; i < 1000; ++i) {
        LARGE_INTEGER now = {};
        ASSERT_TRUE(QueryPerformanceCounter(&now));
        ASSERT_GE(now.QuadPart, previous.QuadPart);
        previous = now;
    }
}

TEST(PerformanceCounter, TicksDividedByTheFrequencyAreSeconds) {
    LARGE_INTEGER frequency = {};
    ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
    // The frequency is the divisor below, so it must be positive before any time is worked out.
    ASSERT_GT(frequency.QuadPart, 0);
    LARGE_INTEGER start = {};
    ASSERT_TRUE(QueryPerformanceCounter(&start));
    const auto wallStart = std::chrono::steady_clock::now();
    // Long enough that the moments at which the two clocks are read do not matter.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    LARGE_INTEGER end = {};
    ASSERT_TRUE(QueryPerformanceCounter(&end));
    const double wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    // The ticks are subtracted as integers and only then converted, so a large counter value costs
    // no precision. At 10,000,000 ticks a second, a difference of 2,000,000 gives 0.2 seconds.
    const double counterSeconds = static_cast<double>(end.QuadPart - start.QuadPart) / frequency.QuadPart;
    // The tolerance grows with the measured time, so a sleep that overruns does no harm: 0.2
    // seconds allows 0.02 either way.
    EXPECT_NEAR(counterSeconds, wallSeconds, 0.1 * wallSeconds);
}

TEST(PerformanceCounter, FrequencyStaysTheSame) {
    LARGE_INTEGER first = {};
    LARGE_INTEGER second = {};
    ASSERT_TRUE(QueryPerformanceFrequency(&first));
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(QueryPerformanceFrequency(&second));
    EXPECT_EQ(first.QuadPart, second.QuadPart);
}

}  // namespace
