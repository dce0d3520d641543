// The simulated flash and the browser's storage. The page keeps the sectors that hold
// anything (the saved settings live in the first) and puts them back before power-on,
// so a save survives a reload as it survives a power cycle of the unit.
#include <emscripten.h>

#include <vector>

#include "host/qspi_flash.h"
#include "scratch.h"

// Bytes from the scratch buffer into the flash at `offset`, before power-on.
extern "C" EMSCRIPTEN_KEEPALIVE void hux_flash_load(uint32_t offset)
{
    host::QspiFlash::Get().Load(offset, web::Scratch());
}

// `size` bytes of the flash from `offset` into the scratch buffer; returns its address.
extern "C" EMSCRIPTEN_KEEPALIVE const uint8_t* hux_flash_read(uint32_t offset, uint32_t size)
{
    web::Scratch() = host::QspiFlash::Get().Read(offset, size);
    return web::Scratch().data();
}

// How many erases the firmware has made: a save starts with one, so a change of this
// count tells the page to store the flash again.
extern "C" EMSCRIPTEN_KEEPALIVE uint32_t hux_flash_erases()
{
    return static_cast<uint32_t>(host::QspiFlash::Get().Erases().size());
}

// The sectors erase number `index` covered, as first and last-exclusive offsets.
extern "C" EMSCRIPTEN_KEEPALIVE uint32_t hux_flash_erase_first(uint32_t index)
{
    return host::QspiFlash::Get().Erases().at(index).first_offset;
}

extern "C" EMSCRIPTEN_KEEPALIVE uint32_t hux_flash_erase_end(uint32_t index)
{
    return host::QspiFlash::Get().Erases().at(index).last_offset_exclusive;
}
