// The one vendor HAL call the firmware makes directly.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// Resets the processor; does not return.
__attribute__((noreturn)) void HAL_NVIC_SystemReset(void);

#ifdef __cplusplus
}
#endif
