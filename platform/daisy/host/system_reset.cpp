// HAL_NVIC_SystemReset on the host: the reset ends the run. The boot ROM enters the
// bootloader when the boot pin (PG3) has been held high long enough before the reset.
#include "stm32h7xx_hal.h"

#include "clock.h"
#include "gpio.h"
#include "run.h"

namespace
{
constexpr daisy::GPIOPort kBootPort       = daisy::PORTG;
constexpr uint8_t         kBootPin        = 3;
constexpr uint64_t        kBootHoldFrames = 10 * host::kBlockFrames;  // 10 ms
}  // namespace

extern "C" void HAL_NVIC_SystemReset(void)
{
    const uint64_t now = host::Clock::Frames();
    const bool     boot_pin_held =
        host::Gpio::Get().HighOutputFrames(kBootPort, kBootPin, now) >= kBootHoldFrames;
    throw host::RunEnded{boot_pin_held ? host::RunEnded::Why::BootloaderReset : host::RunEnded::Why::Reset,
                         now};
}
