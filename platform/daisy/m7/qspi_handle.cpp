// daisy::QSPIHandle on the Cortex-M7 target. The flash lives in the model's memory
// at __qspi_flash_start, and the firmware's flash-resident objects sit at its start,
// where the memory-mapped window of the board shows the first bytes of the flash.
// Erases and programming follow the chip's rules and are logged, so the host's flash
// model replays them onto its file exactly as a host run would.
#include "per_qspi.h"

#include <string.h>

#include "board_time.h"
#include "event_log.h"
#include "nor_flash.h"
#include "qspi_storage.h"
#include "semihosting.h"
#include "world_records.h"

extern "C" {
extern uint8_t __qspi_flash_start[];
}

namespace m7
{
namespace
{
// The flash offset of an address as the firmware passes it: inside the window (its
// end included, as the end of a range), memory-mapped (0x90000000 and up), or a
// plain offset.
bool OffsetOf(uintptr_t address, uint32_t* offset)
{
    const uintptr_t window = reinterpret_cast<uintptr_t>(__qspi_flash_start);
    if(address >= window && address - window <= nor_flash::kSize)
    {
        *offset = static_cast<uint32_t>(address - window);
        return true;
    }
    if(address >= nor_flash::kBase && address - nor_flash::kBase <= nor_flash::kSize)
    {
        *offset = static_cast<uint32_t>(address - nor_flash::kBase);
        return true;
    }
    if(address <= nor_flash::kSize)
    {
        *offset = static_cast<uint32_t>(address);
        return true;
    }
    return false;
}
}  // namespace

void LoadFlash()
{
    const int handle = Open(m7world::kFlashInFile, OpenMode::Read);
    const size_t loaded = handle >= 0 ? Read(handle, __qspi_flash_start, nor_flash::kSize) : 0;
    if(handle >= 0)
        Close(handle);
    memset(__qspi_flash_start + loaded, 0xff, nor_flash::kSize - loaded);
}
}  // namespace m7

namespace daisy
{
QSPIHandle::Result QSPIHandle::Erase(uintptr_t start_addr, uintptr_t end_addr)
{
    uint32_t first = 0;
    uint32_t last  = 0;
    if(!m7::OffsetOf(start_addr, &first) || !m7::OffsetOf(end_addr, &last) || first > last
       || first >= nor_flash::kSize)
        return ERR;
    // An end address one past the last byte of the flash still names its last sector.
    if(last >= nor_flash::kSize)
        last = nor_flash::kSize - 1;
    nor_flash::Erase(__qspi_flash_start, first, last);
    const m7world::FlashRange range{first, last};
    m7::LogEventWithPayload(m7::Frames(), m7world::kFlashErase, &range, sizeof range);
    return OK;
}

QSPIHandle::Result QSPIHandle::Write(uintptr_t address, uint32_t size, uint8_t* buffer)
{
    uint32_t offset = 0;
    if(!m7::OffsetOf(address, &offset) || size > nor_flash::kSize - offset)
        return ERR;
    nor_flash::Program(__qspi_flash_start, offset, buffer, size);
    const m7world::FlashRange range{offset, size};
    m7::LogEventWithPayload(m7::Frames(), m7world::kFlashProgram, &range, sizeof range, buffer, size);
    return OK;
}
}  // namespace daisy
