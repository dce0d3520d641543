// A general-purpose pin: gate outputs, button inputs and the boot pin.
#pragma once

#include <stdint.h>

#include "daisy_core.h"

namespace daisy
{
class GPIO
{
  public:
    enum class Mode
    {
        INPUT,
        OUTPUT,  // push-pull
        OPEN_DRAIN,
        ANALOG,
    };

    enum class Pull
    {
        NOPULL,
        PULLUP,
        PULLDOWN,
    };

    // How fast the output's edges are; it does not change the levels.
    enum class Speed
    {
        LOW,
        MEDIUM,
        HIGH,
        VERY_HIGH,
    };

    // Configures the pin. An unconnected pin (PORTX) or a pin number above 15 makes
    // every later call do nothing and read low.
    void Init(Pin p, Mode m = Mode::INPUT, Pull pu = Pull::NOPULL, Speed sp = Speed::LOW);
    // The level on the pin: for an output, the level it drives.
    bool Read();
    void Write(bool state);
    void Toggle();

  private:
    Pin pin_;
};
}  // namespace daisy
