// Model of the ADC inputs: the voltage on each MCU pin as the world sets it
// (0-3.3 V), converted to 16 bits when read, and the channel list the firmware
// configured, converted continuously once started.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <array>

#include "../daisy_core.h"

namespace host
{
class Adc
{
  public:
    static constexpr float    kFullScaleVolts = 3.3f;
    static constexpr uint32_t kCodes          = 65536;  // of the 16-bit conversion
    static constexpr size_t   kMaxChannels    = 16;     // length of the regular sequence

    static Adc& Get();

    // Fraction of full scale [0, 1] on a pin (clamped; 1.0 reads as 65535).
    void  SetLevel(daisy::Pin pin, float fraction);
    float Level(daisy::Pin pin) const;
    // The 16-bit conversion of a pin's present level.
    uint16_t Convert(daisy::Pin pin) const;

    // The channel list as the firmware configured it (channels past kMaxChannels are
    // dropped), and continuous conversion.
    void Configure(const daisy::Pin* pins, size_t count);
    void Start();
    void Stop();
    // The latest conversion of channel `chn`: live while running, the last one before
    // Stop after it, 0 before the first Start or for a channel not in the list.
    uint16_t Reading(size_t chn) const;

  private:
    Adc() = default;

    static constexpr size_t kPorts = daisy::PORTX;  // the ports that exist
    static constexpr size_t kPins  = 16;

    static bool Exists(daisy::Pin pin);

    std::array<std::array<float, kPins>, kPorts> level_{};
    std::array<daisy::Pin, kMaxChannels>         channel_pin_{};
    std::array<uint16_t, kMaxChannels>           held_{};
    size_t                                       channels_ = 0;
    bool                                         running_  = false;
};
}  // namespace host
