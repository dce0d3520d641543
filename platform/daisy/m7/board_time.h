// Time on the Cortex-M7 target: SysTick interrupts every 400,000 instructions, the
// board's 1 ms at 400 MHz, and each interrupt is one block boundary: the world's inputs
// due by then arrive, the audio callback runs its block, and the run ends once the
// stop time is reached. The program sees time as the host's simulated MCU shows it:
// the frame count of the last boundary passed.
//
// The clock starts when the program first waits. The host's model runs the bring-up
// before that (the engine's set-up clears megabytes of delay lines: some 670,000
// instructions, 1.7 ms at 400 MHz) in no time, and so does this target, so that both
// start audio and see their inputs at the same frames; what the bring-up cost is
// reported with the block figures.
#pragma once

#include <stdint.h>

namespace m7
{
constexpr uint32_t kSampleRate           = 48000;
constexpr uint32_t kBlockFrames          = 48;
constexpr uint32_t kInstructionsPerBlock = 400000;

// `wake_delay` instructions after the boundary that ends a wait, the program goes on.
void     SetWakeDelay(uint32_t wake_delay);
uint32_t Millis();
uint32_t Frames();
// Sleeps (WFI) through `ms` boundaries. What the display shows at the start of a wait
// is what a person sees while it lasts, so the wait marks a picture.
void WaitMs(uint32_t ms);
// Interrupts that came while the program was running rather than waiting, and the
// instructions before the first wait.
uint32_t Preemptions();
uint32_t BringUpInstructions();
}  // namespace m7
