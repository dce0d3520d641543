// Reset and the vector table: what the processor runs before the program's main, as
// the board's start-up code does: initialised data copied from the image, bss and the
// SDRAM sections zeroed, the FPU switched on, the static constructors run.
#include <stdint.h>
#include <string.h>

#include "cortex_m7.h"
#include "semihosting.h"

extern "C" {
extern uint32_t __data_start[], __data_end[], __data_load[];
extern uint32_t __bss_start[], __bss_end[];
extern uint32_t __sdram_bss_start[], __sdram_bss_end[];
extern uint32_t __stack_top[];
extern void (*__init_array_start[])();
extern void (*__init_array_end[])();

void Reset_Handler();
void SysTick_Handler();
}

int main();

namespace
{
void Zero(uint32_t* from, uint32_t* to)
{
    memset(from, 0, (to - from) * sizeof(uint32_t));
}

// Full access to coprocessors 10 and 11, the FPU, then barriers so that the next
// instruction already sees it on.
void EnableFpu()
{
    m7::Register(m7::kCpacr) |= 0xFu << 20;
    __asm volatile("dsb\n isb" ::: "memory");
}

// Any fault is a bug of the image: end the run loudly instead of hanging QEMU.
[[noreturn]] void Fault()
{
    m7::Print("fault: the processor took an exception the image does not handle\n");
    m7::Exit(70);
}
}  // namespace

extern "C" void Reset_Handler()
{
    memcpy(__data_start, __data_load, (__data_end - __data_start) * sizeof(uint32_t));
    Zero(__bss_start, __bss_end);
    // The board's SDRAM holds garbage at power-on; the host's .bss holds zeros. Zeros
    // here keep the two alike.
    Zero(__sdram_bss_start, __sdram_bss_end);
    EnableFpu();
    for(void (**constructor)() = __init_array_start; constructor != __init_array_end; ++constructor)
        (*constructor)();
    const int status = main();
    // A firmware's main never returns; a program that does ends the run.
    m7::Exit(status);
}

// The backend's clock defines SysTick_Handler; a program without it never starts SysTick.
extern "C" __attribute__((weak)) void SysTick_Handler()
{
    Fault();
}

// Initial stack, reset, then the system exceptions up to SysTick (entry 15).
__attribute__((section(".vectors"), used)) void (*const kVectorTable[16])() = {
    reinterpret_cast<void (*)()>(__stack_top),
    Reset_Handler,
    Fault,  // NMI
    Fault,  // HardFault
    Fault,  // MemManage
    Fault,  // BusFault
    Fault,  // UsageFault
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    Fault,  // SVCall
    Fault,  // DebugMonitor
    nullptr,
    Fault,  // PendSV
    SysTick_Handler,
};
