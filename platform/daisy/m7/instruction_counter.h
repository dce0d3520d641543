// Instructions executed, counted by a free-running 25 MHz timer: with QEMU's
// -icount shift=0 one tick is 40 instructions, so a count is good to 40.
#pragma once

#include <stdint.h>

namespace m7
{
void StartInstructionCounter();
// Instructions since the counter started, modulo 2^32: differences of two readings
// less than 2^32 instructions apart are exact to the counter's resolution.
uint32_t InstructionStamp();
}  // namespace m7
