// daisy::GPIO on the Cortex-M7 target: each pin's configuration and driven level,
// inputs reading what the world holds on them (or their pull), every configuration
// and write logged for the host's GPIO model to replay.
#include "per_gpio.h"

#include "board_time.h"
#include "event_log.h"
#include "gpio_state.h"
#include "pins.h"

namespace m7
{
namespace
{
struct PinState
{
    bool              initialised = false;
    daisy::GPIO::Mode mode        = daisy::GPIO::Mode::INPUT;
    daisy::GPIO::Pull pull        = daisy::GPIO::Pull::NOPULL;
    bool              driven      = false;
    uint32_t          changed_frame = 0;
};

PinState pins[kPinIds];

bool IsOutput(daisy::GPIO::Mode mode)
{
    return mode == daisy::GPIO::Mode::OUTPUT || mode == daisy::GPIO::Mode::OPEN_DRAIN;
}

PinState* Find(daisy::Pin pin)
{
    return pin.IsValid() ? &pins[m7world::PinId(pin.port, pin.pin)] : nullptr;
}
}  // namespace

uint32_t HighOutputFrames(daisy::Pin pin, uint32_t now_frame)
{
    const PinState* state = Find(pin);
    if(!state || !state->initialised || !IsOutput(state->mode) || !state->driven)
        return 0;
    return now_frame - state->changed_frame;
}
}  // namespace m7

namespace daisy
{
void GPIO::Init(Pin p, Mode m, Pull pu, Speed)
{
    pin_                   = p;
    m7::PinState* state    = m7::Find(p);
    if(!state)
        return;
    state->initialised = true;
    state->mode        = m;
    state->pull        = pu;
    m7::LogEvent(m7::Frames(), m7world::kGpioInit, m7world::PinId(p.port, p.pin),
                 static_cast<uint16_t>(static_cast<int>(m) + 256 * static_cast<int>(pu)));
}

bool GPIO::Read()
{
    const m7::PinState* state = m7::Find(pin_);
    if(!state || !state->initialised || state->mode == Mode::ANALOG)
        return false;
    // The input register of an output reads back what it drives.
    if(m7::IsOutput(state->mode))
        return state->driven;
    bool level;
    if(m7::InputHeld(pin_, &level))
        return level;
    return state->pull == Pull::PULLUP;
}

void GPIO::Write(bool state)
{
    m7::PinState* pin = m7::Find(pin_);
    if(!pin)
        return;
    const uint32_t now = m7::Frames();
    if(state != pin->driven)
        pin->changed_frame = now;
    pin->driven = state;
    m7::LogEvent(now, m7world::kGpioWrite, m7world::PinId(pin_.port, pin_.pin), state ? 1 : 0);
}

void GPIO::Toggle()
{
    const m7::PinState* pin = m7::Find(pin_);
    if(pin)
        Write(!pin->driven);
}
}  // namespace daisy
