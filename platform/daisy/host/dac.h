// Model of the two-channel 12-bit DAC: every write with its time, the code as
// written and the voltage produced (saturating at full scale, 3.3 V).
#pragma once

#include <stdint.h>

#include <array>
#include <vector>

namespace host
{
struct DacWrite
{
    uint64_t frame;
    int      channel;  // 0 = ONE, 1 = TWO
    uint16_t code;     // as the firmware wrote it
    float    volts;    // what the output produced
};

class Dac
{
  public:
    static constexpr float kFullScaleVolts = 3.3f;
    static constexpr int   kChannels       = 2;
    static Dac&            Get();

    bool                         Initialised() const;
    bool                         Enabled(int channel) const;
    uint16_t                     Code(int channel) const;   // last code written (0 at power-on)
    float                        Volts(int channel) const;  // present output voltage
    const std::vector<DacWrite>& Writes() const;

    // The converter as the handle drives it: the channels it enabled, the code width
    // (12 bits, or 8), and a write to one channel. False for a channel not enabled.
    void Init(bool channel_one, bool channel_two, bool eight_bit);
    bool Write(int channel, uint16_t code, uint64_t now_frame);

  private:
    Dac() = default;

    bool                            initialised_ = false;
    std::array<bool, kChannels>     enabled_{};
    uint16_t                        full_code_ = 4095;
    std::array<uint16_t, kChannels> code_{};
    std::array<float, kChannels>    volts_{};
    std::vector<DacWrite>           writes_;
};
}  // namespace host
