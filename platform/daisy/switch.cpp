// daisy::Switch: a button to ground on an input with pull-up, debounced by requiring
// eight pressed readings in a row.
#include "hid_switch.h"

namespace daisy
{
void Switch::Init(Pin pin, float)
{
    hw_gpio_.Init(pin, GPIO::Mode::INPUT, GPIO::Pull::PULLUP);
    state_ = 0;
}

void Switch::Debounce()
{
    const uint8_t pressed = hw_gpio_.Read() ? 0 : 1;
    state_                = static_cast<uint8_t>(state_ << 1) | pressed;
}
}  // namespace daisy
