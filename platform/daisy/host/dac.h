// Model of the two-channel 12-bit DAC: every write with its time, the code as
// written and the voltage produced (saturating at full scale, 3.3 V).
#pragma once

#include <stdint.h>

#include <vector>

namespace host
{
struct DacWrite
{
    uint64_t frame;
    int      channel; // 0 = ONE, 1 = TWO
    uint16_t code;    // as the firmware wrote it
    float    volts;   // what the output produced
};

class Dac
{
  public:
    static constexpr float kFullScaleVolts = 3.3f;
    static Dac& Get();

    bool     Initialised() const;
    uint16_t Code(int channel) const;  // last code written (0 at power-on)
    float    Volts(int channel) const; // present output voltage
    const std::vector<DacWrite>& Writes() const;
};
} // namespace host
