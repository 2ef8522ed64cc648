// The frame timer when the performance counter fails, through the platform layer's
// test controls. A failed start is not reported and is tried again at the next use.
#include "Game/FrameTimer.h"
#include "Platform/Testing.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

const std::string Frequency = "QueryPerformanceFrequency";
const std::string Counter = "QueryPerformanceCounter";

class FrameTimerFailure : public testing::Test {
protected:
    void SetUp() override { FrameTimer::ResetForTests(); }
    void TearDown() override { FrameTimer::ResetForTests(); }

    // The counter calls made since the last look.
    std::vector<std::string> NewCalls() {
        const std::vector<std::string>& all = Testing::FailableCallsMade();
        std::vector<std::string> fresh;
        for (size_t i = m_callsSeen; i < all.size(); ++i) {
            if (all[i] == Frequency || all[i] == Counter) {
                fresh.push_back(all[i]);
            }
        }
        m_callsSeen = all.size();
        return fresh;
    }

    void ForgetCalls() { NewCalls(); }

private:
    size_t m_callsSeen = 0;
};

using Calls = std::vector<std::string>;

struct StartFailureCase {
    const char* name;
    void (*arm)();
    Calls callsOfTheFailedStart;
};

const StartFailureCase StartFailureCases[] = {
    {"frequency query fails", [] { Testing::FailNextCall("QueryPerformanceFrequency", ERROR_INVALID_PARAMETER); },
     {Frequency}},
    {"frequency is 0", [] { Testing::SetPerformanceFrequency(0); }, {Frequency}},
    {"counter fails", [] { Testing::FailNextCall("QueryPerformanceCounter", ERROR_INVALID_PARAMETER); },
     {Frequency, Counter}},
};

// Lifts a frequency of 0, which holds until the controls are reset; the one-shot
// failures are already spent.
void LiftStartFailure() {
    Testing::Reset();
}

TEST_F(FrameTimerFailure, FailedStartGivesZeroAndTheNextQueryStarts) {
    for (const StartFailureCase& c : StartFailureCases) {
        SCOPED_TRACE(c.name);
        FrameTimer::ResetForTests();
        Testing::Reset();
        ForgetCalls();
        c.arm();

        EXPECT_EQ(FrameTimer::GetSecondsElapsedThisFrame(), 0.0f);
        EXPECT_EQ(NewCalls(), c.callsOfTheFailedStart);

        LiftStartFailure();
        ForgetCalls();
        EXPECT_EQ(FrameTimer::GetSecondsElapsedThisFrame(), 0.0f);
        EXPECT_EQ(NewCalls(), (Calls{Frequency, Counter})) << "the query tries to start again";
        EXPECT_EQ(FrameTimer::GetSecondsElapsedThisFrame(), 0.0f);
        EXPECT_EQ(NewCalls(), Calls()) << "started: no further counter reads for a query";
    }
}

// A frame whose start failed is a frame of 0 seconds: the sample is not taken from a
// timer that has no start count, so no jump by the counter's whole value follows when
// the timer does start.
TEST_F(FrameTimerFailure, FrameWithAFailedStartLastsZeroAndTheNextFrameStarts) {
    for (const StartFailureCase& c : StartFailureCases) {
        SCOPED_TRACE(c.name);
        FrameTimer::ResetForTests();
        Testing::Reset();
        ForgetCalls();
        c.arm();

        FrameTimer::OnNewFrame();
        EXPECT_EQ(NewCalls(), c.callsOfTheFailedStart) << "no sample without a start";
        LiftStartFailure();
        ForgetCalls();
        EXPECT_EQ(FrameTimer::GetSecondsElapsedThisFrame(), 0.0f);
        EXPECT_EQ(NewCalls(), (Calls{Frequency, Counter})) << "the query starts it";

        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        FrameTimer::OnNewFrame();
        EXPECT_EQ(NewCalls(), Calls{Counter});
        const float elapsed = FrameTimer::GetSecondsElapsedThisFrame();
        EXPECT_GE(elapsed, 0.02f);
        EXPECT_LT(elapsed, 1.0f) << "measured from the start, not from the counter's origin";
    }
}

// The counter giving no count in a frame: that sample repeats the previous one, so the
// frame lasts 0 seconds, and the next frame that gets a count covers the time of both.
TEST_F(FrameTimerFailure, FailedCounterInAFrameRepeatsThePreviousSample) {
    FrameTimer::OnNewFrame();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    FrameTimer::OnNewFrame();
    ASSERT_GT(FrameTimer::GetSecondsElapsedThisFrame(), 0.0f);

    ForgetCalls();
    Testing::FailNextCall("QueryPerformanceCounter", ERROR_INVALID_PARAMETER);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    FrameTimer::OnNewFrame();
    EXPECT_EQ(NewCalls(), Calls{Counter});
    EXPECT_EQ(FrameTimer::GetSecondsElapsedThisFrame(), 0.0f);

    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    FrameTimer::OnNewFrame();
    EXPECT_GE(FrameTimer::GetSecondsElapsedThisFrame(), 0.06f);
}

}  // namespace
