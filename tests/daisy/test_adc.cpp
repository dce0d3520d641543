// The ADC: channels in list order, converted continuously from the voltages the world
// sets, as 16-bit results and fractions in [0, 1).
#include <gtest/gtest.h>

#include "daisy_seed.h"
#include "host/adc.h"

namespace
{
using host::Adc;

constexpr uint8_t kSeedPins[] = {17, 18, 19, 20, 21, 15, 16};
constexpr size_t  kChannels   = sizeof kSeedPins;

class AdcChannels : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        for(size_t i = 0; i < kChannels; ++i)
            config_[i].InitSingle(daisy::DaisySeed::GetPin(kSeedPins[i]));
        adc_.Init(config_, kChannels, daisy::AdcHandle::OVS_32);
    }
    void Level(size_t chn, float fraction)
    {
        Adc::Get().SetLevel(daisy::DaisySeed::GetPin(kSeedPins[chn]), fraction);
    }

    daisy::AdcChannelConfig config_[kChannels];
    daisy::AdcHandle        adc_;
};

struct ConversionCase
{
    float    fraction;
    uint16_t code;
    float    reading;
};

class AdcConversion : public AdcChannels, public ::testing::WithParamInterface<ConversionCase>
{};

TEST_P(AdcConversion, ConvertsTheLevelTo16BitsBelowFullScale)
{
    adc_.Start();
    Level(3, GetParam().fraction);
    EXPECT_EQ(adc_.Get(3), GetParam().code);
    EXPECT_FLOAT_EQ(adc_.GetFloat(3), GetParam().reading);
    EXPECT_LT(adc_.GetFloat(3), 1.f);
}

INSTANTIATE_TEST_SUITE_P(Levels, AdcConversion,
                         ::testing::Values(ConversionCase{0.f, 0, 0.f}, ConversionCase{0.5f, 32768, 0.5f},
                                           ConversionCase{0.25f, 16384, 0.25f},
                                           ConversionCase{1.f, 65535, 65535.f / 65536.f},
                                           ConversionCase{1.7f, 65535, 65535.f / 65536.f},
                                           ConversionCase{-0.3f, 0, 0.f}));

TEST_F(AdcChannels, ReadsEachChannelFromItsPinInListOrder)
{
    adc_.Start();
    for(size_t chn = 0; chn < kChannels; ++chn)
        Level(chn, 0.1f * static_cast<float>(chn + 1));
    for(size_t chn = 0; chn < kChannels; ++chn)
        EXPECT_NEAR(adc_.GetFloat(static_cast<uint8_t>(chn)), 0.1f * (chn + 1), 1e-4f) << chn;
    EXPECT_EQ(adc_.Get(kChannels), 0) << "a channel not in the list";
}

TEST_F(AdcChannels, ConvertsOnlyOnceStartedAndHoldsTheLastResultsWhenStopped)
{
    Level(0, 0.5f);
    EXPECT_EQ(adc_.Get(0), 0);
    adc_.Start();
    EXPECT_EQ(adc_.Get(0), 32768);
    Level(0, 0.25f);
    EXPECT_EQ(adc_.Get(0), 16384) << "conversion is continuous";
    adc_.Stop();
    Level(0, 0.75f);
    EXPECT_EQ(adc_.Get(0), 16384);
}
}  // namespace
