// daisy::GPIO over the GPIO model. The edge speed has no effect on the levels, so
// the model does not keep it.
#include "per_gpio.h"

#include "clock.h"
#include "gpio.h"

namespace daisy
{
void GPIO::Init(Pin p, Mode m, Pull pu, Speed)
{
    pin_ = p;
    host::Gpio::Get().Init(p, m, pu);
}

bool GPIO::Read()
{
    return host::Gpio::Get().Read(pin_) != 0;
}

void GPIO::Write(bool state)
{
    host::Gpio::Get().Write(pin_, state, host::Clock::Frames());
}

void GPIO::Toggle()
{
    Write(!host::Gpio::Get().OutputLevel(pin_.port, pin_.pin));
}
}  // namespace daisy
