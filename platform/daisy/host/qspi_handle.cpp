// daisy::QSPIHandle over the flash model: addresses checked and turned into flash
// offsets, then the erase or the programming as the chip performs them.
#include "per_qspi.h"

#include "qspi_flash.h"

namespace daisy
{
using host::QspiFlash;

QSPIHandle::Result QSPIHandle::Erase(uintptr_t start_addr, uintptr_t end_addr)
{
    QspiFlash& flash = QspiFlash::Get();
    uint32_t   first = 0;
    uint32_t   last  = 0;
    if(!flash.OffsetOf(start_addr, &first) || !flash.OffsetOf(end_addr, &last) || first > last
       || first >= QspiFlash::kSize)
        return ERR;
    // An end address one past the last byte of the flash still names its last sector.
    flash.EraseSectors(first, last < QspiFlash::kSize ? last : QspiFlash::kSize - 1);
    return OK;
}

QSPIHandle::Result QSPIHandle::Write(uintptr_t address, uint32_t size, uint8_t* buffer)
{
    QspiFlash& flash  = QspiFlash::Get();
    uint32_t   offset = 0;
    if(!flash.OffsetOf(address, &offset) || size > QspiFlash::kSize - offset)
        return ERR;
    flash.Program(offset, buffer, size);
    return OK;
}
}  // namespace daisy
