// Model of the GPIO ports: mode, pull and level of every pin, with the history of
// output levels. Inputs read the level the world holds on them, or their pull when
// the world holds nothing.
#pragma once

#include <stdint.h>

#include <vector>

#include "../per_gpio.h"

namespace host
{
struct PinChange
{
    uint64_t frame;
    uint8_t  level;
};

class Gpio
{
  public:
    static Gpio& Get();

    dsy_gpio_mode Mode(dsy_gpio_port port, uint8_t pin) const;
    bool          Initialised(dsy_gpio_port port, uint8_t pin) const;
    // The level an output drives (0 before any write).
    uint8_t OutputLevel(dsy_gpio_port port, uint8_t pin) const;
    const std::vector<PinChange>& OutputHistory(dsy_gpio_port port, uint8_t pin) const;
    // The world holds an input pin at a level (a pressed button pulls it low).
    void HoldInput(dsy_gpio_port port, uint8_t pin, uint8_t level);
    void ReleaseInput(dsy_gpio_port port, uint8_t pin);
    uint8_t InputLevel(dsy_gpio_port port, uint8_t pin) const;
};
} // namespace host
