// The dsy_gpio_* interface over the GPIO model.
#include "per_gpio.h"

#include "clock.h"
#include "gpio.h"

void dsy_gpio_init(const dsy_gpio* p)
{
    host::Gpio::Get().Init(*p);
}

void dsy_gpio_deinit(const dsy_gpio* p)
{
    host::Gpio::Get().Deinit(p->pin);
}

uint8_t dsy_gpio_read(const dsy_gpio* p)
{
    return host::Gpio::Get().Read(p->pin);
}

void dsy_gpio_write(const dsy_gpio* p, uint8_t state)
{
    host::Gpio::Get().Write(p->pin, state, host::Clock::Frames());
}

void dsy_gpio_toggle(const dsy_gpio* p)
{
    dsy_gpio_write(p, !host::Gpio::Get().OutputLevel(p->pin.port, p->pin.pin));
}
