// A momentary push-button on an input pin with pull-up, debounced in software.
#pragma once

#include <stdint.h>

#include "per_gpio.h"

namespace daisy
{
class Switch
{
  public:
    // update_rate is accepted for the kit's interface and has no effect.
    void Init(Pin pin, float update_rate);
    // Shifts one reading of the pin (pressed = low) into an 8-sample history.
    void Debounce();
    // True while the last 8 readings were all pressed.
    bool Pressed() const { return state_ == 0xff; }

  private:
    GPIO    hw_gpio_;
    uint8_t state_;
};
}  // namespace daisy
