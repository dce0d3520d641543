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
