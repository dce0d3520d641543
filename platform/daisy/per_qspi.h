// The external QSPI NOR flash, memory-mapped at 0x90000000 for reading and erased and
// programmed through this handle.
#pragma once

#include <stdint.h>

namespace daisy
{
class QSPIHandle
{
  public:
    enum Result
    {
        OK = 0,
        ERR,
    };

    // Addresses are memory-mapped addresses (0x90000000 and up) or offsets into the
    // flash. uintptr_t is 32 bits on the board; on the host it also holds the address
    // of an object in the mapped window.
    // Erases every 4096-byte sector from the one holding start_addr to the one
    // holding end_addr, to 0xFF.
    Result Erase(uintptr_t start_addr, uintptr_t end_addr);
    // Programs size bytes; programming can only clear bits, as on NOR flash.
    Result Write(uintptr_t address, uint32_t size, uint8_t* buffer);
};
}  // namespace daisy
