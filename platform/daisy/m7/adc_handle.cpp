// daisy::AdcChannelConfig and daisy::AdcHandle on the Cortex-M7 target: the channel
// list as configured, each reading the conversion of its pin's voltage; Stop holds
// the last conversions.
#include "per_adc.h"

#include "pins.h"

namespace m7
{
namespace
{
constexpr size_t kMaxChannels = 16;

daisy::Pin channel_pin[kMaxChannels];
uint16_t   held[kMaxChannels];
size_t     channels = 0;
bool       running  = false;
}  // namespace
}  // namespace m7

namespace daisy
{
void AdcChannelConfig::InitSingle(Pin pin)
{
    pin_ = pin;
}

void AdcHandle::Init(AdcChannelConfig* cfg, size_t num_channels, OverSampling)
{
    m7::channels = num_channels < m7::kMaxChannels ? num_channels : m7::kMaxChannels;
    for(size_t i = 0; i < m7::channels; ++i)
    {
        m7::channel_pin[i] = cfg[i].pin_;
        m7::held[i]        = 0;
    }
}

void AdcHandle::Start()
{
    m7::running = true;
}

void AdcHandle::Stop()
{
    if(!m7::running)
        return;
    for(size_t i = 0; i < m7::channels; ++i)
        m7::held[i] = m7::AdcCode(m7::channel_pin[i]);
    m7::running = false;
}

uint16_t AdcHandle::Get(uint8_t chn) const
{
    if(chn >= m7::channels)
        return 0;
    return m7::running ? m7::AdcCode(m7::channel_pin[chn]) : m7::held[chn];
}

float AdcHandle::GetFloat(uint8_t chn) const
{
    return Get(chn) / 65536.0f;
}
}  // namespace daisy
