// daisy::System on the simulated clock: the tick is the clock's milliseconds and a
// delay is a wait that lets simulated time pass.
#include "sys_system.h"

#include "clock.h"

namespace daisy
{
uint32_t System::GetNow()
{
    return host::Clock::Millis();
}

void System::Delay(uint32_t delay_ms)
{
    host::Clock::AdvanceMs(delay_ms);
}
}  // namespace daisy
