// The simulated clock. Time counts audio frames at 48 kHz; milliseconds derive from
// it. The firmware's thread runs in zero simulated time between waits: every wait
// advances the clock, and each 1 ms block boundary it passes runs the audio
// interrupt (when audio has been started).
#pragma once

#include <stdint.h>

namespace host
{
constexpr uint32_t kSampleRate  = 48000;
constexpr uint32_t kBlockFrames = 48;  // one block = 1 ms

class Clock
{
  public:
    static uint64_t Frames();
    // Milliseconds since power-on, wrapping as the board's 32-bit tick does.
    static uint32_t Millis();
    static double   Seconds();
    // Advances by whole milliseconds, running one audio block per millisecond once
    // audio has started, and the world's timed events (ADC curves, MIDI bytes, ...)
    // as their times come. May end the run (the world's stop time) by throwing
    // host::RunEnded.
    static void AdvanceMs(uint32_t ms);

    // For a firmware that runs elsewhere (the Cortex-M7 target), whose world the host
    // keeps: the clock at the block boundary that run has reached.
    static void MoveTo(uint64_t frame);

  private:
    // The block boundary to go to next when no audio block has to run before it.
    static uint64_t NextBoundaryOfInterest(uint64_t end);
};
}  // namespace host
