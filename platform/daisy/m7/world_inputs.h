// The world's inputs on the Cortex-M7 target, asked of the host at power-on and at each
// block boundary (world_records.h): pin voltages as ADC codes, input pin levels, MIDI
// bytes, the codec's input, and whether the run ends.
#pragma once

#include <stdint.h>

namespace m7
{
// Opens the pipes and applies what holds from power-on.
void OpenWorldInputs();
// The inputs due by the boundary `now_frame` applied and the block's input in `in`, 96
// floats (silence before the program starts its audio). True when the run ends after
// this boundary's block.
bool ExchangeWithWorld(uint32_t now_frame, bool audio_started, float* in);
}  // namespace m7
