// A bad input sample does not poison the sound: NaN, infinities and values far beyond
// full scale are bounded where they enter, so with every stage on and following the
// input's level the output is finite again from the block after the one they came in,
// and stays so.
#include <gtest/gtest.h>
#include <math.h>

#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "main.h"
#include "support_engine.h"
#include "support_modules.h"

using namespace engine_test;

namespace
{
constexpr float kNaN      = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

struct BadInput
{
    const char* name;
    float       left, right;
};

void PrintTo(const BadInput& c, std::ostream* os)
{
    *os << c.name;
}

const BadInput kBadInputs[] = {
    {"NaNOnBothChannels", kNaN, kNaN},
    {"NaNOnTheLeftOnly", kNaN, 0.25f},
    {"PlusInfinity", kInfinity, kInfinity},
    {"MinusInfinityOnTheRight", 0.0f, -kInfinity},
    {"HugeFinite", 1e30f, -3e38f},
    {"LargestFloat", std::numeric_limits<float>::max(), std::numeric_limits<float>::max()},
};

// Every stage on, with the audio input level (source 18) driving the pitch, the
// cutoff and resonance, the drive and gain, the pan, the delay time, the envelope's
// sustain and an envelope generator's gate.
void EveryStageOnFollowingTheInput()
{
    PowerUpEngine();
    HuxFXSettings& s = fxSettings;
    s.oscOn = s.adsrOn = s.filterOn = s.decimatorOn = s.overdriveOn = true;
    s.panOn = s.delayOn = s.chorusOn = s.reverbOn = s.slicerOn = true;
    s.oscFreqMod        = 18;
    s.oscDetune2        = 5.0f;
    s.filterFreqMod     = 18;
    s.filterResMod      = 18;
    s.filterRes         = 0.9f;
    s.overdriveDriveMod = 18;
    s.overdriveGainMod  = 18;
    s.panPanMod         = 18;
    s.delayDelayMod     = 18;
    s.delayFeedbackL    = 0.9f;
    s.delayFeedbackR    = 0.9f;
    s.reverbFeedback    = 0.9f;
    s.adsrSustainMod    = 18;
    s.egGateMod[0]      = 18;
}

class NonFiniteInput : public ::testing::TestWithParam<BadInput>
{};

TEST_P(NonFiniteInput, LeavesTheOutputFiniteFromTheNextBlockOn)
{
    // A burst of ten bad frames inside the second block, then noise for two seconds.
    constexpr size_t kBurstStart = kBlockFrames + 20;
    for(uint8_t channel : {0, 3})
    {
        EveryStageOnFollowingTheInput();
        fxSettings.inputChannel = channel;
        const BadInput     bad   = GetParam();
        const FrameSource  noise = Noise();
        std::vector<float> in    = Frames(96000, [&](size_t n, float& l, float& r) {
            noise(n, l, r);
            if(n >= kBurstStart && n < kBurstStart + 10)
            {
                l = bad.left;
                r = bad.right;
            }
        });
        const std::vector<float> out = Render(in);
        for(size_t n = 2 * kBlockFrames; n < out.size() / 2; n++)
            ASSERT_TRUE(isfinite(out[2 * n]) && isfinite(out[2 * n + 1]))
                << "frame " << n << " with input routing " << (int)channel;
    }
}

INSTANTIATE_TEST_SUITE_P(Inputs, NonFiniteInput, ::testing::ValuesIn(kBadInputs),
                         [](const ::testing::TestParamInfo<BadInput>& info) {
                             return std::string(info.param.name);
                         });

// What the chain takes for an input sample, with every stage off: the sample itself
// up to 16 (24 dB above full scale) either way, the limit beyond, silence for NaN.
struct Bounded
{
    const char* name;
    float       in, out;
};

void PrintTo(const Bounded& c, std::ostream* os)
{
    *os << c.name;
}

const Bounded kBounded[] = {
    {"FullScale", 1.0f, 1.0f},
    {"JustBelowTheLimit", -15.99f, -15.99f},
    {"AtTheLimit", 16.0f, 16.0f},
    {"BeyondTheLimit", 16.5f, 16.0f},
    {"FarBelow", -1e20f, -16.0f},
    {"PlusInfinity", kInfinity, 16.0f},
    {"MinusInfinity", -kInfinity, -16.0f},
    {"NaN", kNaN, 0.0f},
};

class InputBound : public ::testing::TestWithParam<Bounded>
{};

TEST_P(InputBound, IsWhatEveryStageAndTheDirectInputSee)
{
    for(uint8_t channel : {0, 3})
    {
        PowerUpWithAllStagesOff();
        fxSettings.inputChannel        = channel;
        const std::vector<float> in    = {GetParam().in, 0.5f, 0.5f, GetParam().in};
        const std::vector<float> out   = Render(in);
        const std::vector<float> heard = {GetParam().out, 0.5f, 0.5f, GetParam().out};
        EXPECT_EQ(out, heard) << "input routing " << (int)channel;
        // The level source reads the bounded input too (routing 3 keeps it out).
        EXPECT_EQ(modSources.audioIn, channel == 0 ? (0.5f + GetParam().out) * 0.5f : 0.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(Samples, InputBound, ::testing::ValuesIn(kBounded),
                         [](const ::testing::TestParamInfo<Bounded>& info) {
                             return std::string(info.param.name);
                         });

TEST(SlicerNonFinite, ANaNRecordedIsPlayedBackAsSilence)
{
    PowerUpEngine();
    fxSettings.slicerTrigMode = true;
    FXSlicerSet();
    fxSlicer.Trig(true);
    for(float x : {0.5f, kNaN, -kInfinity, 0.25f})
        fxSlicer.Process(x);
    fxSlicer.Trig(false);
    std::vector<float> played;
    for(int n = 0; n < 8; n++)
        played.push_back(fxSlicer.Process(0.0f));
    EXPECT_EQ(played, (std::vector<float>{0.5f, 0.0f, 0.0f, 0.25f, 0.5f, 0.0f, 0.0f, 0.25f}));
}
}  // namespace
