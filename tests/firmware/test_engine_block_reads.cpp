// The callback takes what cannot change within a block (the stage switches, the
// routing and gains, how each modulated parameter reads its source) once per block.
// What it computes must not depend on that: a block sounds as its frames one by one,
// each parameter reads its source as ModFactor does, and a change between blocks
// counts from the next block on.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <ostream>
#include <string>
#include <vector>

#include "../../bench/engine_cases.h"
#include "main.h"
#include "support_engine.h"

using namespace engine_test;

namespace
{
// The worst case's set-up: every stage on, every parameter modulated by a moving
// source, the stepped modulators synced to the LFOs. `framesPerCall` frames go to
// each call of the callback; between blocks of 48 frames the control loop's side
// moves a control input, a scale and the MIDI note, and so the sources that hold
// still within a block.
struct Rendered
{
    std::vector<float> out;
    HuxModSources      sources;
};

Rendered RenderWorstCase(size_t framesPerCall)
{
    fxSettings = HuxFXSettings{};
    modSources = HuxModSources{};
    engine_cases::EveryStageOnAndModulated();
    fxSettings.egGateMod[1]   = 5;
    fxSettings.panPanMod      = 10;
    fxSettings.oscDetune2Mod  = 4;
    const size_t       frames = 40 * kBlockFrames;
    std::vector<float> in     = Frames(frames, Noise());
    std::vector<float> out(in.size());
    for(size_t first = 0; first < frames; first += framesPerCall)
    {
        if(first % kBlockFrames == 0)
        {
            const size_t block      = first / kBlockFrames;
            modSources.cvValue[0]   = (float)(block % 7) / 7.0f;
            modSources.cvValue[1]   = (float)(block % 5) / 5.0f;
            fxSettings.cvAmp[1]     = block % 2 ? 2.0f : 0.5f;
            fxSettings.lfoOffset[0] = block % 3 ? 0.5f : 0.25f;
            modSources.midiPitch    = (uint8_t)(40 + block);
            modSources.midiVelocity = (uint8_t)(block % 4 ? 100 : 0);
            fxSettings.adsrGateMod  = block < 20 ? 15 : 11;
            fxSettings.oscFreqMod   = block < 30 ? 1 : 10;
            fxSettings.inputChannel = (uint8_t)(block / 10);
            fxSettings.reverbOn     = block % 6 != 5;
        }
        AudioCallback(&in[2 * first], &out[2 * first], 2 * framesPerCall);
    }
    return {out, modSources};
}

TEST(AudioCallbackBlock, SoundsAsItsFramesOneByOne)
{
    const Rendered blocks = RenderWorstCase(kBlockFrames);
    const Rendered frames = RenderWorstCase(1);
    ASSERT_EQ(blocks.out.size(), frames.out.size());
    for(size_t i = 0; i < blocks.out.size(); i++)
        ASSERT_EQ(memcmp(&blocks.out[i], &frames.out[i], sizeof(float)), 0) << "float " << i;
    EXPECT_EQ(memcmp(&blocks.sources, &frames.sources, sizeof(HuxModSources)), 0);
}

// The pan stage alone, fed 1.0 on both channels: its right output is the pan
// position, the source's value itself.
void PanFromSource(uint8_t source)
{
    PowerUpWithAllStagesOff();
    fxSettings.panOn     = true;
    fxSettings.panPanMod = source;
    // Each slot distinct, and every stepped modulator, LFO and envelope moving.
    for(int k = 0; k < 6; k++)
    {
        modSources.cvValue[k]  = 0.1f * (float)(k + 1);
        fxSettings.cvAmp[k]    = 1.5f + (float)k;
        fxSettings.cvOffset[k] = -0.05f * (float)k;
    }
    for(uint8_t k = 0; k < 3; k++)
    {
        fxSettings.lfoOffset[k]   = 0.2f * (float)(k + 1);
        fxSettings.lfoFreq[k]     = 200.0f + 50.0f * k;
        fxSettings.lfoWaveform[k] = k;
        FXLFOSet(k);
        fxSettings.smFreq[k] = 2000.0f + 700.0f * k;
        fxSettings.smType[k] = k;
        FXSMSet(k);
    }
    fxSettings.egGateMod[0] = 1;
    fxSettings.egGateMod[1] = 15;
    modSources.midiPitch    = 93;
    modSources.midiVelocity = 41;
}

class PanSource : public ::testing::TestWithParam<uint8_t>
{};

// The sources that hold still within a block: the control inputs, the MIDI note and
// the numbers without a source.
bool HoldsStillWithinABlock(uint8_t source)
{
    return (source >= 4 && source <= 11) || source == 0 || source > 20;
}

// The right output of a block's frames against ModFactor after the block: its last
// frame for every source, every frame for a source that holds still.
void ExpectPanFollowsItsSource(const std::vector<float>& out)
{
    const uint8_t source   = fxSettings.panPanMod;
    const float   expected = source == 0 ? fxSettings.panPan : ModFactor(source);
    const size_t  first    = HoldsStillWithinABlock(source) ? 0 : kBlockFrames - 1;
    for(size_t n = first; n < kBlockFrames; n++)
        ASSERT_EQ(memcmp(&out[2 * n + 1], &expected, sizeof(float)), 0)
            << "frame " << n << ": " << out[2 * n + 1] << " for " << expected;
}

TEST_P(PanSource, ReadsItsSourceAsModFactorDoes)
{
    PanFromSource(GetParam());
    const std::vector<float> in = Frames(kBlockFrames, Constant(1.0f, 1.0f));
    std::vector<float>       out(in.size());
    for(int block = 0; block < 20; block++)
    {
        AudioCallback(in.data(), out.data(), in.size());
        ExpectPanFollowsItsSource(out);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryNumber, PanSource, ::testing::Range<uint8_t>(0, 23),
                         [](const ::testing::TestParamInfo<uint8_t>& info) {
                             return "Source" + std::to_string(info.param);
                         });

TEST(PanSource, TheLastNumberReadsOne)
{
    PanFromSource(255);
    const std::vector<float> out = Render(Frames(kBlockFrames, Constant(1.0f, 1.0f)));
    ExpectPanFollowsItsSource(out);
    EXPECT_EQ(out[1], 1.0f);
}

// What the control loop changes between two blocks: each applies from the first
// frame of the next block, whichever part of the reading it changes.
struct BetweenBlocksCase
{
    const char* name;
    uint8_t     source;
    void (*change)();
};

void PrintTo(const BetweenBlocksCase& c, std::ostream* os)
{
    *os << c.name;
}

const BetweenBlocksCase kBetweenBlocksCases[] = {
    {"ControlInputValue", 4, [] { modSources.cvValue[0] = 0.7f; }},
    {"ControlInputScale", 5, [] { fxSettings.cvAmp[1] = 0.25f; }},
    {"ControlInputOffset", 9, [] { fxSettings.cvOffset[5] = 0.5f; }},
    {"MidiPitch", 10, [] { modSources.midiPitch = 12; }},
    {"MidiVelocity", 11, [] { modSources.midiVelocity = 127; }},
    {"LfoOffset", 3, [] { fxSettings.lfoOffset[2] = -0.5f; }},
    {"TheSourceItself", 4, [] { fxSettings.panPanMod = 6; }},
    {"SourceToNone", 4, [] { fxSettings.panPanMod = 0; }},
    {"NoneToSource", 0, [] { fxSettings.panPanMod = 7; }},
    {"PanSwitchedOffAndOn", 8,
     [] {
         fxSettings.panOn     = false;
         fxSettings.panPanMod = 9;
     }},
};

class BetweenBlocks : public ::testing::TestWithParam<BetweenBlocksCase>
{};

TEST_P(BetweenBlocks, AChangeCountsFromTheNextBlock)
{
    PanFromSource(GetParam().source);
    const std::vector<float> in = Frames(kBlockFrames, Constant(1.0f, 1.0f));
    std::vector<float>       out(in.size());
    AudioCallback(in.data(), out.data(), in.size());
    GetParam().change();
    if(!fxSettings.panOn)
    {
        AudioCallback(in.data(), out.data(), in.size());
        fxSettings.panOn = true;
    }
    AudioCallback(in.data(), out.data(), in.size());
    ExpectPanFollowsItsSource(out);
}

INSTANTIATE_TEST_SUITE_P(Cases, BetweenBlocks, ::testing::ValuesIn(kBetweenBlocksCases),
                         [](const ::testing::TestParamInfo<BetweenBlocksCase>& info) {
                             return std::string(info.param.name);
                         });
}  // namespace
