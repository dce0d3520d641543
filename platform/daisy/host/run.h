// Ending a run of the firmware. The firmware's main never returns; the host ends it
// by unwinding from a wait (the stop time) or from HAL_NVIC_SystemReset.
#pragma once

#include <stdint.h>

namespace host
{
struct RunEnded
{
    enum class Why
    {
        StopTime,         // the world's stop time was reached
        Reset,            // HAL_NVIC_SystemReset with the boot pin low
        BootloaderReset,  // HAL_NVIC_SystemReset after PG3 was high for >= 10 ms
    };
    Why      why;
    uint64_t frame;  // simulated time of the end
};
}  // namespace host
