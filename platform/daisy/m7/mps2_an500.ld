/* Memory of QEMU's mps2-an500 model as the images use it: code and constants in the
   4 MB at 0, data, bss, heap and stack in the 4 MB at 0x20000000, and the 16 MB at
   0x60000000 standing in for the board's external memories: the SDRAM sections
   first, then the QSPI flash, whose memory-mapped window the firmware reads its
   saved settings through (the first bytes of the flash, as at 0x90000000). */
MEMORY
{
    CODE  (rx)  : ORIGIN = 0x00000000, LENGTH = 4M
    RAM   (rwx) : ORIGIN = 0x20000000, LENGTH = 4M
    SDRAM (rw)  : ORIGIN = 0x60000000, LENGTH = 8M
    QSPI  (rw)  : ORIGIN = 0x60800000, LENGTH = 8M
}

ENTRY(Reset_Handler)

SECTIONS
{
    .vectors : { KEEP(*(.vectors)) } > CODE

    .text :
    {
        *(.text .text.*)
        *(.rodata .rodata.*)
        . = ALIGN(4);
    } > CODE

    .ARM.exidx : { *(.ARM.exidx* .gnu.linkonce.armexidx.*) } > CODE

    .init_array :
    {
        __init_array_start = .;
        KEEP(*(SORT(.init_array.*)))
        KEEP(*(.init_array))
        __init_array_end = .;
    } > CODE

    .data :
    {
        __data_start = .;
        *(.data .data.*)
        . = ALIGN(4);
        __data_end = .;
    } > RAM AT > CODE
    __data_load = LOADADDR(.data);

    /* Before .bss, so that its names are not taken by the pattern below. */
    .sdram_bss (NOLOAD) :
    {
        __sdram_bss_start = .;
        *(.bss.dsy_sdram*)
        . = ALIGN(4);
        __sdram_bss_end = .;
    } > SDRAM

    .qspi_window (NOLOAD) :
    {
        __qspi_window_start = .;
        *(dsy_qspi_bss*)
        __qspi_window_end = .;
    } > QSPI
    __qspi_flash_start = ORIGIN(QSPI);
    __qspi_flash_size = LENGTH(QSPI);

    .bss (NOLOAD) :
    {
        __bss_start = .;
        *(.bss .bss.* COMMON)
        . = ALIGN(8);
        __bss_end = .;
    } > RAM

    /* The C library's allocator grows from here towards the stack. */
    end = .;
    _end = .;
    __stack_top = ORIGIN(RAM) + LENGTH(RAM);
}
