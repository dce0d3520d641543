// Section placement and small shared types of the board kit.
#pragma once

#include <stddef.h>
#include <stdint.h>

// Zero-initialised objects in the external SDRAM. On the host the name keeps them in
// .bss (the compiler treats ".bss.*" as NOBITS), so the 2.3 MB of buffers cost no
// file space.
#define DSY_SDRAM_BSS __attribute__((section(".bss.dsy_sdram")))

// Objects in the memory-mapped QSPI flash window. On the host this section is the
// window itself: the flash model finds it through the linker's __start_/__stop_
// symbols and keeps it showing the first bytes of the simulated flash.
#define DSY_QSPI_BSS __attribute__((section("dsy_qspi_bss")))

namespace daisy
{
// The MCU's GPIO ports; PORTX stands for no port (an unconnected pin).
enum GPIOPort
{
    PORTA,
    PORTB,
    PORTC,
    PORTD,
    PORTE,
    PORTF,
    PORTG,
    PORTH,
    PORTI,
    PORTJ,
    PORTK,
    PORTX,
};

// One MCU pin: a port and a pin number 0-15. A default pin is unconnected.
struct Pin
{
    GPIOPort port;
    uint8_t  pin;

    constexpr Pin() : port(PORTX), pin(255) {}
    constexpr Pin(GPIOPort pt, uint8_t pn) : port(pt), pin(pn) {}

    // A pin of a real port; PORTX, or a number past 15, is no pin.
    constexpr bool IsValid() const { return port != PORTX && pin < 16; }

    constexpr bool operator==(const Pin& other) const { return port == other.port && pin == other.pin; }
    constexpr bool operator!=(const Pin& other) const { return !(*this == other); }
};
}  // namespace daisy
