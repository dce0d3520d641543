// System time: milliseconds since power-on and blocking waits.
#pragma once

#include <stdint.h>

namespace daisy
{
class System
{
  public:
    // Milliseconds since power-on; wraps after 2^32 ms.
    static uint32_t GetNow();
    // Blocks the calling context for the given number of milliseconds.
    static void Delay(uint32_t delay_ms);
};
}  // namespace daisy
