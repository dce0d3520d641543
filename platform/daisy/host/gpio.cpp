// The GPIO model: what each pin is configured as, what it drives and what the world
// holds on it.
#include "gpio.h"

namespace host
{
namespace
{
using daisy::GPIO;

bool IsOutput(GPIO::Mode mode)
{
    return mode == GPIO::Mode::OUTPUT || mode == GPIO::Mode::OPEN_DRAIN;
}

const std::vector<PinChange> kNoHistory;
}  // namespace

Gpio& Gpio::Get()
{
    static Gpio gpio;
    return gpio;
}

const Gpio::PinState* Gpio::Find(daisy::GPIOPort port, uint8_t pin) const
{
    if(port < 0 || port >= kPorts || pin >= kPins)
        return nullptr;
    return &pins_[port][pin];
}

Gpio::PinState* Gpio::Find(daisy::GPIOPort port, uint8_t pin)
{
    return const_cast<PinState*>(static_cast<const Gpio*>(this)->Find(port, pin));
}

GPIO::Mode Gpio::Mode(daisy::GPIOPort port, uint8_t pin) const
{
    const PinState* state = Find(port, pin);
    return state ? state->mode : GPIO::Mode::INPUT;
}

bool Gpio::Initialised(daisy::GPIOPort port, uint8_t pin) const
{
    const PinState* state = Find(port, pin);
    return state && state->initialised;
}

uint8_t Gpio::OutputLevel(daisy::GPIOPort port, uint8_t pin) const
{
    const PinState* state = Find(port, pin);
    return state ? state->driven : 0;
}

const std::vector<PinChange>& Gpio::OutputHistory(daisy::GPIOPort port, uint8_t pin) const
{
    const PinState* state = Find(port, pin);
    return state ? state->history : kNoHistory;
}

uint64_t Gpio::HighOutputFrames(daisy::GPIOPort port, uint8_t pin, uint64_t now_frame) const
{
    const PinState* state = Find(port, pin);
    if(!state || !state->initialised || !IsOutput(state->mode) || !state->driven)
        return 0;
    // Driven high means the last recorded change was to high.
    return now_frame - state->history.back().frame;
}

void Gpio::HoldInput(daisy::GPIOPort port, uint8_t pin, uint8_t level)
{
    PinState* state = Find(port, pin);
    if(!state)
        return;
    state->held       = true;
    state->held_level = level ? 1 : 0;
}

void Gpio::ReleaseInput(daisy::GPIOPort port, uint8_t pin)
{
    PinState* state = Find(port, pin);
    if(state)
        state->held = false;
}

uint8_t Gpio::InputLevel(daisy::GPIOPort port, uint8_t pin) const
{
    const PinState* state = Find(port, pin);
    if(!state)
        return 0;
    if(state->held)
        return state->held_level;
    return state->pull == GPIO::Pull::PULLUP ? 1 : 0;
}

void Gpio::Init(daisy::Pin pin, GPIO::Mode mode, GPIO::Pull pull)
{
    PinState* state = Find(pin.port, pin.pin);
    if(!state)
        return;
    state->initialised = true;
    state->mode        = mode;
    state->pull        = pull;
}

uint8_t Gpio::Read(daisy::Pin pin) const
{
    const PinState* state = Find(pin.port, pin.pin);
    if(!state || !state->initialised || state->mode == GPIO::Mode::ANALOG)
        return 0;
    // The input register of an output reads back what it drives.
    if(IsOutput(state->mode))
        return state->driven;
    return InputLevel(pin.port, pin.pin);
}

void Gpio::Write(daisy::Pin pin, bool level, uint64_t now_frame)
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
