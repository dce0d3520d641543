// The ADC: a list of single-ended channels converted continuously in the background.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "daisy_core.h"

namespace daisy
{
class AdcChannelConfig
{
  public:
    void InitSingle(Pin pin);

    Pin pin_;
};

class AdcHandle
{
  public:
    enum OverSampling
    {
        OVS_NONE,
        OVS_4,
        OVS_8,
        OVS_16,
        OVS_32,
        OVS_64,
        OVS_128,
        OVS_256,
        OVS_512,
        OVS_1024,
        OVS_LAST,
    };

    void Init(AdcChannelConfig* cfg, size_t num_channels, OverSampling ovs = OVS_32);
    void Start();
    void Stop();
    // Latest 16-bit conversion of a channel of the list, and the same as a fraction
    // of full scale in [0, 1). Never waits.
    uint16_t Get(uint8_t chn) const;
    float    GetFloat(uint8_t chn) const;
};
}  // namespace daisy
