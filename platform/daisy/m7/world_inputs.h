// The world's inputs on the Cortex-M7 target, read from the inputs file as time
// passes: pin voltages as ADC codes, input pin levels, MIDI bytes, the stop time.
#pragma once

#include <stdint.h>

namespace m7
{
// Opens the file and applies what holds from power-on (its records of frame 0).
void OpenWorldInputs();
// Applies every input due by the block boundary `now_frame`.
void ApplyWorldInputs(uint32_t now_frame);
bool StopReached(uint32_t now_frame);
}  // namespace m7
