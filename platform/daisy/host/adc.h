// Model of the ADC inputs: the voltage on each MCU pin as the world sets it
// (0-3.3 V), converted to 16 bits when read.
#pragma once

#include <stdint.h>

#include "../per_gpio.h"

namespace host
{
class Adc
{
  public:
    static constexpr float kFullScaleVolts = 3.3f;
    static Adc& Get();

    // Fraction of full scale [0, 1] on a pin (clamped; 1.0 reads as 65535).
    void  SetLevel(dsy_gpio_pin pin, float fraction);
    float Level(dsy_gpio_pin pin) const;
    // The 16-bit conversion of a pin's present level.
    uint16_t Convert(dsy_gpio_pin pin) const;
};
} // namespace host
