// The process-wide frame timer on the performance counter. It initialises itself on
// first use and measures the time between the starts of the last two frames.
#pragma once

namespace FrameTimer {

bool Initialize();
// Takes the frame's sample; called first thing in every frame.
void OnNewFrame();
// The seconds between the last two samples; the same however often it is asked in a frame.
float GetSecondsElapsedThisFrame();

// Back to the state of a fresh process, so that tests can start the timer anew.
void ResetForTests();

}  // namespace FrameTimer
