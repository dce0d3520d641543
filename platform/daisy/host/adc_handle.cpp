// daisy::AdcChannelConfig and daisy::AdcHandle over the ADC model.
#include "per_adc.h"

#include "adc.h"

namespace daisy
{
void AdcChannelConfig::InitSingle(Pin pin)
{
    pin_ = pin;
}

void AdcHandle::Init(AdcChannelConfig* cfg, size_t num_channels, OverSampling)
{
    Pin          pins[host::Adc::kMaxChannels];
    const size_t count = num_channels < host::Adc::kMaxChannels ? num_channels : host::Adc::kMaxChannels;
    for(size_t i = 0; i < count; ++i)
        pins[i] = cfg[i].pin_;
    host::Adc::Get().Configure(pins, count);
}

void AdcHandle::Start()
{
    host::Adc::Get().Start();
}

void AdcHandle::Stop()
{
    host::Adc::Get().Stop();
}

uint16_t AdcHandle::Get(uint8_t chn) const
{
    return host::Adc::Get().Reading(chn);
}

float AdcHandle::GetFloat(uint8_t chn) const
{
    return Get(chn) / static_cast<float>(host::Adc::kCodes);
}
}  // namespace daisy
