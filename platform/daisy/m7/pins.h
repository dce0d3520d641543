// The pins of the Cortex-M7 target: the voltage on each as its ADC conversion, and
// the level each input reads, as the world sets them; records name pins by
// m7world::PinId.
#pragma once

#include <stdint.h>

#include "daisy_core.h"

namespace m7
{
constexpr int kPinIds = 256;

void     SetAdcCode(uint8_t pin_id, uint16_t code);
uint16_t AdcCode(daisy::Pin pin);
// An input held by the world at a level; other inputs read their pull.
void SetInputLevel(uint8_t pin_id, bool level);
bool InputHeld(daisy::Pin pin, bool* level);
}  // namespace m7
