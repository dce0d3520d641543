#include "pins.h"

#include "world_records.h"

namespace m7
{
namespace
{
// Written by the audio interrupt, read by the program: byte and 16-bit stores are
// atomic, and a reading is only ever of one pin.
volatile uint16_t adc_code[kPinIds];
volatile bool     input_held[kPinIds];
volatile bool     input_level[kPinIds];

uint8_t IdOf(daisy::Pin pin)
{
    return m7world::PinId(pin.port, pin.pin);
}
}  // namespace

void SetAdcCode(uint8_t pin_id, uint16_t code)
{
    adc_code[pin_id] = code;
}

uint16_t AdcCode(daisy::Pin pin)
{
    return pin.IsValid() ? adc_code[IdOf(pin)] : 0;
}

void SetInputLevel(uint8_t pin_id, bool level)
{
    input_level[pin_id] = level;
    input_held[pin_id]  = true;
}

bool InputHeld(daisy::Pin pin, bool* level)
{
    if(!pin.IsValid() || !input_held[IdOf(pin)])
        return false;
    *level = input_level[IdOf(pin)];
    return true;
}
}  // namespace m7
