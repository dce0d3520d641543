// The rules of the QSPI NOR flash, the same on every target: erases work on whole
// 4 KiB sectors and leave them 0xFF; programming can only clear bits.
#pragma once

#include <stdint.h>

namespace nor_flash
{
constexpr uint32_t kBase       = 0x90000000u;  // of the memory-mapped window
constexpr uint32_t kSize       = 8u * 1024u * 1024u;
constexpr uint32_t kSectorSize = 4096u;

// The sectors an erase from `first_offset` to `last_offset` (both included) covers.
inline uint32_t SectorsStart(uint32_t first_offset)
{
    return first_offset / kSectorSize * kSectorSize;
}
inline uint32_t SectorsEnd(uint32_t last_offset)
{
    return (last_offset / kSectorSize + 1) * kSectorSize;
}

inline void Erase(uint8_t* flash, uint32_t first_offset, uint32_t last_offset)
{
    for(uint32_t i = SectorsStart(first_offset); i < SectorsEnd(last_offset); ++i)
        flash[i] = 0xff;
}

// NOR programming only pulls bits from 1 to 0; only an erase sets them again.
inline void Program(uint8_t* flash, uint32_t offset, const uint8_t* data, uint32_t size)
{
    for(uint32_t i = 0; i < size; ++i)
        flash[offset + i] &= data[i];
}
}  // namespace nor_flash
