// The GPIO model: what each pin is configured as, what it drives and what the world
// holds on it.
#include "gpio.h"

namespace host
{
namespace
{
bool IsOutput(dsy_gpio_mode mode)
{
    return mode == DSY_GPIO_MODE_OUTPUT_PP || mode == DSY_GPIO_MODE_OUTPUT_OD;
}

const std::vector<PinChange> kNoHistory;
}  // namespace

Gpio& Gpio::Get()
{
    static Gpio gpio;
    return gpio;
}

const Gpio::PinState* Gpio::Find(dsy_gpio_port port, uint8_t pin) const
{
    if(port < 0 || port >= kPorts || pin >= kPins)
        return nullptr;
    return &pins_[port][pin];
}

Gpio::PinState* Gpio::Find(dsy_gpio_port port, uint8_t pin)
{
    return const_cast<PinState*>(static_cast<const Gpio*>(this)->Find(port, pin));
}

dsy_gpio_mode Gpio::Mode(dsy_gpio_port port, uint8_t pin) const
{
    const PinState* state = Find(port, pin);
    return state ? state->mode : DSY_GPIO_MODE_INPUT;
}

bool Gpio::Initialised(dsy_gpio_port port, uint8_t pin) const
{
    const PinState* state = Find(port, pin);
    return state && state->initialised;
}

uint8_t Gpio::OutputLevel(dsy_gpio_port port, uint8_t pin) const
{
    const PinState* state = Find(port, pin);
    return state ? state->driven : 0;
}

const std::vector<PinChange>& Gpio::OutputHistory(dsy_gpio_port port, uint8_t pin) const
{
    const PinState* state = Find(port, pin);
    return state ? state->history : kNoHistory;
}

uint64_t Gpio::HighOutputFrames(dsy_gpio_port port, uint8_t pin, uint64_t now_frame) const
{
    const PinState* state = Find(port, pin);
    if(!state || !state->initialised || !IsOutput(state->mode) || !state->driven)
        return 0;
    // Driven high means the last recorded change was to high.
    return now_frame - state->history.back().frame;
}

void Gpio::HoldInput(dsy_gpio_port port, uint8_t pin, uint8_t level)
{
    PinState* state = Find(port, pin);
    if(!state)
        return;
    state->held       = true;
    state->held_level = level ? 1 : 0;
}

void Gpio::ReleaseInput(dsy_gpio_port port, uint8_t pin)
{
    PinState* state = Find(port, pin);
    if(state)
        state->held = false;
}

uint8_t Gpio::InputLevel(dsy_gpio_port port, uint8_t pin) const
{
    const PinState* state = Find(port, pin);
    if(!state)
        return 0;
    if(state->held)
        return state->held_level;
    return state->pull == DSY_GPIO_PULLUP ? 1 : 0;
}

void Gpio::Init(const dsy_gpio& config)
{
    PinState* state = Find(config.pin.port, config.pin.pin);
    if(!state)
        return;
    state->initialised = true;
    state->mode        = config.mode;
    state->pull        = config.pull;
}

void Gpio::Deinit(dsy_gpio_pin pin)
{
    PinState* state = Find(pin.port, pin.pin);
    if(!state)
        return;
    state->initialised = false;
    state->mode        = DSY_GPIO_MODE_INPUT;
    state->pull        = DSY_GPIO_NOPULL;
}

uint8_t Gpio::Read(dsy_gpio_pin pin) const
{
    const PinState* state = Find(pin.port, pin.pin);
    if(!state || !state->initialised || state->mode == DSY_GPIO_MODE_ANALOG)
        return 0;
    // The input register of an output reads back what it drives.
    if(IsOutput(state->mode))
        return state->driven;
    return InputLevel(pin.port, pin.pin);
}

void Gpio::Write(dsy_gpio_pin pin, uint8_t level, uint64_t now_frame)
{
    PinState* state = Find(pin.port, pin.pin);
    if(!state)
        return;
    const uint8_t driven = level ? 1 : 0;
    if(driven == state->driven)
        return;
    state->driven = driven;
    state->history.push_back({now_frame, driven});
}
}  // namespace host
