// The frame timer on the real performance counter. The bounds below check what is
// measured, not how fast anything runs.
#include "Game/FrameTimer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace {

class FrameTimerTest : public testing::Test {
protected:
    void SetUp() override { FrameTimer::ResetForTests(); }
    void TearDown() override { FrameTimer::ResetForTests(); }
};

bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof(float)) == 0; }

// The timer starts with the first frame, so its first span is only the moment between
// starting and sampling, not the time since the process started.
TEST_F(FrameTimerTest, FirstFrameLastsAlmostNothing) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    FrameTimer::OnNewFrame();
    const float elapsed = FrameTimer::GetSecondsElapsedThisFrame();
    EXPECT_GE(elapsed, 0.0f);
    EXPECT_LT(elapsed, 0.05f);
}

TEST_F(FrameTimerTest, APauseBetweenFramesIsCoveredWhole) {
    FrameTimer::OnNewFrame();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    FrameTimer::OnNewFrame();
    EXPECT_GE(FrameTimer::GetSecondsElapsedThisFrame(), 0.2f);
}

TEST_F(FrameTimerTest, AskingAgainInTheSameFrameGivesTheSameValue) {
    FrameTimer::OnNewFrame();
    for (int frame = 0; frame < 3; ++frame) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        FrameTimer::OnNewFrame();
        const float first = FrameTimer::GetSecondsElapsedThisFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const float second = FrameTimer::GetSecondsElapsedThisFrame();
        EXPECT_GT(first, 0.0f);
        EXPECT_TRUE(SameBits(first, second)) << first << " then " << second;
    }
}

TEST_F(FrameTimerTest, ElapsedTimeBeforeAnyFrameIsZero) {
    EXPECT_EQ(FrameTimer::GetSecondsElapsedThisFrame(), 0.0f);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    FrameTimer::OnNewFrame();
    // Started by the query above, so this first frame spans the pause.
    EXPECT_GE(FrameTimer::GetSecondsElapsedThisFrame(), 0.02f);
}

}  // namespace
