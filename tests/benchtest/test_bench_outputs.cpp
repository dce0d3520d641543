// The bench-test image's outputs: the staircase on CV output 0, CV output 1 and the
// gate outputs left alone, and the audio passed straight through.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "host/audio.h"
#include "host/dac.h"
#include "host/gpio.h"
#include "support_bench.h"

namespace
{
void Nothing(int) {}

TEST(BenchOutputs, CvOutput0StepsFrom250To3750ThenWrapsTo0)
{
    RunPasses(18, Nothing);
    const std::vector<uint16_t> expected = {250,  500,  750,  1000, 1250, 1500, 1750, 2000, 2250,
                                            2500, 2750, 3000, 3250, 3500, 3750, 0,    250,  500};
    EXPECT_EQ(StaircaseCodes(), expected);
}

TEST(BenchOutputs, CvOutput1AndTheGatesKeepTheirBringUpState)
{
    RunPasses(3, Nothing);
    std::vector<host::DacWrite> channel_two;
    for(const host::DacWrite& write : host::Dac::Get().Writes())
        if(write.channel == 1)
            channel_two.push_back(write);
    ASSERT_EQ(channel_two.size(), 1u);
    EXPECT_EQ(channel_two[0].code, 0);
    EXPECT_EQ(channel_two[0].frame, 0u);

    // Gate outputs: Seed pins 24 (PA1) and 25 (PA0), outputs never driven.
    for(uint8_t pin : {1, 0})
    {
        const host::Gpio& gpio = host::Gpio::Get();
        EXPECT_EQ(gpio.Mode(daisy::PORTA, pin), daisy::GPIO::Mode::OUTPUT) << "PA" << int(pin);
        EXPECT_TRUE(gpio.OutputHistory(daisy::PORTA, pin).empty()) << "PA" << int(pin);
    }
}

TEST(BenchOutputs, StereoAudioComesOutUnchanged)
{
    host::Audio&       audio = host::Audio::Get();
    std::vector<float> in, out;
    // Left and right differ, sample by sample, so a swap or a mix shows.
    audio.SetSource([&](float* block, size_t frames, uint64_t first) {
        for(size_t f = 0; f < frames; ++f)
        {
            const double t   = static_cast<double>(first + f);
            block[2 * f]     = static_cast<float>(0.9 * std::sin(t * 0.013));
            block[2 * f + 1] = static_cast<float>(-0.6 * std::cos(t * 0.0071) + 1e-7 * t);
        }
        in.insert(in.end(), block, block + 2 * frames);
    });
    audio.SetSink([&](const float* block, size_t frames, uint64_t) {
        out.insert(out.end(), block, block + 2 * frames);
    });
    RunPasses(2, Nothing);
    ASSERT_GT(in.size(), 2u * 48u * 500u);
    ASSERT_EQ(out.size(), in.size());
    for(size_t i = 0; i < in.size(); ++i)
        ASSERT_EQ(out[i], in[i]) << "sample " << i;
}
}  // namespace
