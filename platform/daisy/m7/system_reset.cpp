// HAL_NVIC_SystemReset on the Cortex-M7 target ends the run, as a reset into the
// bootloader when the boot pin (PG3) was held high for 10 ms, otherwise as a plain
// reset, as the host's reset does.
#include "stm32h7xx_hal.h"

#include "board_time.h"
#include "gpio_state.h"
#include "run_end.h"

extern "C" void HAL_NVIC_SystemReset(void)
{
    constexpr uint32_t kBootHoldFrames = 10 * m7::kBlockFrames;
    const uint32_t     now             = m7::Frames();
    const bool         boot_pin_held = m7::HighOutputFrames(daisy::Pin(daisy::PORTG, 3), now) >= kBootHoldFrames;
    m7::EndRun(boot_pin_held ? m7world::kBootloaderReset : m7world::kReset, now);
}
