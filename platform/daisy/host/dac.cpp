// The DAC model: codes to voltages on a 3.3 V reference, and the record of writes.
#include "dac.h"

#include <algorithm>

namespace host
{
namespace
{
bool ValidChannel(int channel)
{
    return channel >= 0 && channel < Dac::kChannels;
}
}  // namespace

Dac& Dac::Get()
{
    static Dac dac;
    return dac;
}

bool Dac::Initialised() const
{
    return initialised_;
}

bool Dac::Enabled(int channel) const
{
    return ValidChannel(channel) && enabled_[channel];
}

uint16_t Dac::Code(int channel) const
{
    return ValidChannel(channel) ? code_[channel] : 0;
}

float Dac::Volts(int channel) const
{
    return ValidChannel(channel) ? volts_[channel] : 0.f;
}

const std::vector<DacWrite>& Dac::Writes() const
{
    return writes_;
}

void Dac::Init(bool channel_one, bool channel_two, bool eight_bit)
{
    initialised_ = true;
    enabled_     = {channel_one, channel_two};
    full_code_   = eight_bit ? 255 : 4095;
}

bool Dac::Write(int channel, uint16_t code, uint64_t now_frame)
{
    if(!Enabled(channel))
        return false;
    // The output cannot go past its reference: a code beyond full scale holds the
    // rail rather than wrapping round to a low voltage.
    const float volts = kFullScaleVolts * static_cast<float>(std::min(code, full_code_)) / full_code_;
    code_[channel]    = code;
    volts_[channel]   = volts;
    writes_.push_back({now_frame, channel, code, volts});
    return true;
}
}  // namespace host
