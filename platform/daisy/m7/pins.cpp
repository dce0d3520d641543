#include "pins.h"

#include "world_records.h"

namespace m7
{
namespace
{
// Written by the audio interrupt, read by the program: 16-bit stores are atomic.
volatile uint16_t adc_code[kPinIds];
volatile uint8_t  input_level[kPinIds];  // 0 or 1 when held, 0xFF when not
struct InputsReleased
{
    InputsReleased()
    {
        for(int i = 0; i < kPinIds; ++i)
            input_level[i] = 0xFF;
    }
} inputs_released;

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
    input_level[pin_id] = level ? 1 : 0;
}

bool InputHeld(daisy::Pin pin, bool* level)
{
    if(!pin.IsValid() || input_level[IdOf(pin)] == 0xFF)
        return false;
    *level = input_level[IdOf(pin)] != 0;
    return true;
}
}  // namespace m7
