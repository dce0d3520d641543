// The few processor and board registers the bare-metal backend touches: the FPU's
// access control, SysTick, the interrupt control register, and the mps2 board's first
// CMSDK timer, which runs free as the instruction counter.
#pragma once

#include <stdint.h>

namespace m7
{
inline volatile uint32_t& Register(uintptr_t address)
{
    return *reinterpret_cast<volatile uint32_t*>(address);
}

// System control block.
constexpr uintptr_t kCpacr           = 0xE000ED88u;
constexpr uintptr_t kIcsr            = 0xE000ED04u;
constexpr uint32_t  kIcsrPendSysTick = 1u << 26;

// SysTick, clocked from the processor clock (25 MHz on the model).
constexpr uintptr_t kSysTickControl = 0xE000E010u;
constexpr uintptr_t kSysTickReload  = 0xE000E014u;
constexpr uintptr_t kSysTickValue   = 0xE000E018u;
constexpr uint32_t  kSysTickEnable  = 1u << 0;
constexpr uint32_t  kSysTickInterrupt = 1u << 1;
constexpr uint32_t  kSysTickCpuClock  = 1u << 2;

// CMSDK APB timer 0: a 32-bit down-counter on the 25 MHz peripheral clock.
constexpr uintptr_t kTimer0Control = 0x40000000u;
constexpr uintptr_t kTimer0Value   = 0x40000004u;
constexpr uintptr_t kTimer0Reload  = 0x40000008u;

// With QEMU's -icount shift=0 every instruction takes 1 ns of virtual time, so both
// 25 MHz clocks tick once every 40 instructions.
constexpr uint32_t kInstructionsPerTick = 40;

inline void WaitForInterrupt()
{
    __asm volatile("wfi" ::: "memory");
}

inline void DisableInterrupts()
{
    __asm volatile("cpsid i" ::: "memory");
}

inline void EnableInterrupts()
{
    __asm volatile("cpsie i" ::: "memory");
}

// Interrupts masked for as long as the object lives; nests, since it puts back the
// mask it found.
class InterruptsMasked
{
  public:
    InterruptsMasked()
    {
        __asm volatile("mrs %0, primask" : "=r"(primask_));
        DisableInterrupts();
    }
    ~InterruptsMasked() { __asm volatile("msr primask, %0" ::"r"(primask_) : "memory"); }
    InterruptsMasked(const InterruptsMasked&)            = delete;
    InterruptsMasked& operator=(const InterruptsMasked&) = delete;

  private:
    uint32_t primask_;
};
}  // namespace m7
