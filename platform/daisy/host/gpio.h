// Model of the GPIO ports: mode, pull and level of every pin, with the history of
// output levels. Inputs read the level the world holds on them, or their pull when
// the world holds nothing.
#pragma once

#include <stdint.h>

#include <array>
#include <vector>

#include "../daisy_core.h"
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

    daisy::GPIO::Mode Mode(daisy::GPIOPort port, uint8_t pin) const;
    bool              Initialised(daisy::GPIOPort port, uint8_t pin) const;
    // The level an output drives (0 before any write).
    uint8_t OutputLevel(daisy::GPIOPort port, uint8_t pin) const;
    // Every change of the driven level, oldest first.
    const std::vector<PinChange>& OutputHistory(daisy::GPIOPort port, uint8_t pin) const;
    // How long (in frames, up to `now_frame`) the pin has been an output driving
    // high; 0 if it is not.
    uint64_t HighOutputFrames(daisy::GPIOPort port, uint8_t pin, uint64_t now_frame) const;
    // The world holds an input pin at a level (a pressed button pulls it low).
    void    HoldInput(daisy::GPIOPort port, uint8_t pin, uint8_t level);
    void    ReleaseInput(daisy::GPIOPort port, uint8_t pin);
    uint8_t InputLevel(daisy::GPIOPort port, uint8_t pin) const;

    // The daisy::GPIO operations. Pins of PORTX (unconnected) and pin numbers above
    // 15 do nothing and read 0.
    void    Init(daisy::Pin pin, daisy::GPIO::Mode mode, daisy::GPIO::Pull pull);
    uint8_t Read(daisy::Pin pin) const;
    void    Write(daisy::Pin pin, bool level, uint64_t now_frame);

  private:
    struct PinState
    {
        bool                   initialised = false;
        daisy::GPIO::Mode      mode        = daisy::GPIO::Mode::INPUT;
        daisy::GPIO::Pull      pull        = daisy::GPIO::Pull::NOPULL;
        uint8_t                driven      = 0;
        bool                   held        = false;
        uint8_t                held_level  = 0;
        std::vector<PinChange> history;
    };

    static constexpr int kPorts = daisy::PORTX;  // the ports that exist
    static constexpr int kPins  = 16;

    Gpio() = default;
    const PinState* Find(daisy::GPIOPort port, uint8_t pin) const;
    PinState*       Find(daisy::GPIOPort port, uint8_t pin);

    std::array<std::array<PinState, kPins>, kPorts> pins_;
};
}  // namespace host
