// daisy::Switch: a button to ground on an input with pull-up, debounced by requiring
// eight pressed readings in a row.
#include "hid_switch.h"

namespace daisy
{
void Switch::Init(dsy_gpio_pin pin, float)
{
    hw_gpio_.pin  = pin;
    hw_gpio_.mode = DSY_GPIO_MODE_INPUT;
    hw_gpio_.pull = DSY_GPIO_PULLUP;
    dsy_gpio_init(&hw_gpio_);
    state_ = 0;
}

void Switch::Debounce()
{
    const uint8_t pressed = dsy_gpio_read(&hw_gpio_) ? 0 : 1;
    state_                = static_cast<uint8_t>(state_ << 1) | pressed;
}
}  // namespace daisy
