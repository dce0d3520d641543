// Model of the GPIO ports: mode, pull and level of every pin, with the history of
// output levels. Inputs read the level the world holds on them, or their pull when
// the world holds nothing.
#pragma once

#include <stdint.h>

#include <array>
#include <vector>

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

    dsy_gpio_mode Mode(dsy_gpio_port port, uint8_t pin) const;
    bool          Initialised(dsy_gpio_port port, uint8_t pin) const;
    // The level an output drives (0 before any write).
    uint8_t OutputLevel(dsy_gpio_port port, uint8_t pin) const;
    // Every change of the driven level, oldest first.
    const std::vector<PinChange>& OutputHistory(dsy_gpio_port port, uint8_t pin) const;
    // How long (in frames, up to `now_frame`) the pin has been an output driving
    // high; 0 if it is not.
    uint64_t HighOutputFrames(dsy_gpio_port port, uint8_t pin, uint64_t now_frame) const;
    // The world holds an input pin at a level (a pressed button pulls it low).
    void    HoldInput(dsy_gpio_port port, uint8_t pin, uint8_t level);
    void    ReleaseInput(dsy_gpio_port port, uint8_t pin);
    uint8_t InputLevel(dsy_gpio_port port, uint8_t pin) const;

    // The dsy_gpio_* operations. Pins of DSY_GPIOX (unconnected) and pin numbers
    // above 15 do nothing and read 0.
    void    Init(const dsy_gpio& config);
    void    Deinit(dsy_gpio_pin pin);
    uint8_t Read(dsy_gpio_pin pin) const;
    void    Write(dsy_gpio_pin pin, uint8_t level, uint64_t now_frame);

  private:
    struct PinState
    {
        bool                   initialised = false;
        dsy_gpio_mode          mode        = DSY_GPIO_MODE_INPUT;
        dsy_gpio_pull          pull        = DSY_GPIO_NOPULL;
        uint8_t                driven      = 0;
        bool                   held        = false;
        uint8_t                held_level  = 0;
        std::vector<PinChange> history;
    };

    static constexpr int kPorts = DSY_GPIOX;  // the ports that exist
    static constexpr int kPins  = 16;

    Gpio() = default;
    const PinState* Find(dsy_gpio_port port, uint8_t pin) const;
    PinState*       Find(dsy_gpio_port port, uint8_t pin);

    std::array<std::array<PinState, kPins>, kPorts> pins_;
};
}  // namespace host
