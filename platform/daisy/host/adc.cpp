// The ADC model: pin voltages and the channel list converted in the background.
#include "adc.h"

#include <algorithm>
#include <cmath>

namespace host
{
Adc& Adc::Get()
{
    static Adc adc;
    return adc;
}

bool Adc::Exists(daisy::Pin pin)
{
    return pin.port < kPorts && pin.pin < kPins;
}

void Adc::SetLevel(daisy::Pin pin, float fraction)
{
    if(!Exists(pin))
        return;
    // NaN compares false both ways; it reads as 0 V, as an open input would.
    level_[pin.port][pin.pin] = fraction > 0.f ? std::min(fraction, 1.f) : 0.f;
}

float Adc::Level(daisy::Pin pin) const
{
    return Exists(pin) ? level_[pin.port][pin.pin] : 0.f;
}

uint16_t Adc::Convert(daisy::Pin pin) const
{
    // A 16-bit converter has no code for full scale itself: the top code is 65535.
    const double code = std::floor(static_cast<double>(Level(pin)) * kCodes);
    return static_cast<uint16_t>(std::min(code, static_cast<double>(kCodes - 1)));
}

void Adc::Configure(const daisy::Pin* pins, size_t count)
{
    channels_ = std::min(count, kMaxChannels);
    std::copy(pins, pins + channels_, channel_pin_.begin());
    held_.fill(0);
}

void Adc::Start()
{
    running_ = true;
}

void Adc::Stop()
{
    if(!running_)
        return;
    for(size_t chn = 0; chn < channels_; ++chn)
        held_[chn] = Convert(channel_pin_[chn]);
    running_ = false;
}

uint16_t Adc::Reading(size_t chn) const
{
    if(chn >= channels_)
        return 0;
    return running_ ? Convert(channel_pin_[chn]) : held_[chn];
}
}  // namespace host
