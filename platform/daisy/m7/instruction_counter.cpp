// CMSDK timer 0, counting down from 2^32 - 1 without an interrupt.
#include "instruction_counter.h"

#include "cortex_m7.h"

namespace m7
{
void StartInstructionCounter()
{
    Register(kTimer0Control) = 0;
    Register(kTimer0Reload)  = 0xFFFFFFFFu;
    Register(kTimer0Value)   = 0xFFFFFFFFu;
    Register(kTimer0Control) = 1;  // enabled, no interrupt
}

uint32_t InstructionStamp()
{
    return (0xFFFFFFFFu - Register(kTimer0Value)) * kInstructionsPerTick;
}
}  // namespace m7
