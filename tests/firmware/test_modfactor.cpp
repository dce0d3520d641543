// ModFactor turns a source number into one float. Every slot of the live sources
// holds a distinct value here, so a row that reads a neighbour's slot, or the wrong
// LFO offset or control-input scale, shows as a wrong number.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <ostream>
#include <string>

#include "main.h"
#include "support_engine.h"

namespace
{
// cvValue 1 - 2^-23 times cvAmp 1 + 2^-12 needs 36 bits. Rounded on its own the
// product is exactly minus the offset and the sum 0; fused, the sum keeps the -2^-35
// that the rounding dropped.
const float kFusedValue  = 1.0f - ldexpf(1.0f, -23);
const float kFusedScale  = 1.0f + ldexpf(1.0f, -12);
const float kFusedOffset = -(1.0f + ldexpf(1.0f, -12) - ldexpf(1.0f, -23));
const float kFusedResult = -ldexpf(1.0f, -35);

void SetDistinctSources()
{
    memset(&fxSettings, 0, sizeof fxSettings);
    memset(&modSources, 0, sizeof modSources);

    const float lfo[3]       = {-0.5f, 0.25f, 0.375f};
    const float lfoOffset[3] = {2.0f, 0.5f, 0.0f};
    for(int k = 0; k < 3; k++)
    {
        modSources.lfoValue[k]  = lfo[k];
        fxSettings.lfoOffset[k] = lfoOffset[k];
    }

    const float cv[6]       = {0.5f, 0.25f, 0.125f, 0.75f, 0.0625f, kFusedValue};
    const float cvAmp[6]    = {2.0f, 3.0f, 4.0f, -1.0f, 8.0f, kFusedScale};
    const float cvOffset[6] = {-0.25f, 0.125f, 1.0f, 0.0f, 0.0625f, kFusedOffset};
    for(int k = 0; k < 6; k++)
    {
        modSources.cvValue[k]  = cv[k];
        fxSettings.cvAmp[k]    = cvAmp[k];
        fxSettings.cvOffset[k] = cvOffset[k];
    }

    modSources.midiPitch    = 127;
    modSources.midiVelocity = 0;

    const float sm[3]   = {0.1f, 0.2f, 0.3f};
    const float gate[3] = {1.0f, 0.0f, 0.5f};
    for(int k = 0; k < 3; k++)
    {
        modSources.smValue[k] = sm[k];
        modSources.smGate[k]  = gate[k];
    }
    modSources.audioIn    = -0.4f;
    modSources.egValue[0] = 0.6f;
    modSources.egValue[1] = 0.9f;
}

struct SourceCase
{
    const char* name;
    uint8_t     source;
    float       expected;
};

// Test listings show the case by its name.
void PrintTo(const SourceCase& c, std::ostream* os)
{
    *os << c.name;
}

class ModFactorRow : public ::testing::TestWithParam<SourceCase>
{};

TEST_P(ModFactorRow, ReadsItsOwnSourceWithItsOwnSettings)
{
    SetDistinctSources();
    EXPECT_EQ(ModFactor(GetParam().source), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    AllRows, ModFactorRow,
    ::testing::Values(SourceCase{"None", 0, 1.0f}, SourceCase{"Lfo0PlusOffset0", 1, 1.5f},
                      SourceCase{"Lfo1PlusOffset1", 2, 0.75f}, SourceCase{"Lfo2PlusOffset2", 3, 0.375f},
                      SourceCase{"Control0HalfTimesTwoMinusQuarter", 4, 0.75f},
                      SourceCase{"Control1", 5, 0.875f}, SourceCase{"Control2", 6, 1.5f},
                      SourceCase{"Control3NegativeScale", 7, -0.75f}, SourceCase{"Control4", 8, 0.5625f},
                      SourceCase{"Control5RoundedOnceAsFusedMultiplyAdd", 9, kFusedResult},
                      SourceCase{"MidiPitch127", 10, 1.0f}, SourceCase{"MidiVelocity0", 11, 0.0f},
                      SourceCase{"StepValue0", 12, 0.1f}, SourceCase{"StepValue1", 13, 0.2f},
                      SourceCase{"StepValue2", 14, 0.3f}, SourceCase{"StepGate0", 15, 1.0f},
                      SourceCase{"StepGate1", 16, 0.0f}, SourceCase{"StepGate2", 17, 0.5f},
                      SourceCase{"AudioIn", 18, -0.4f}, SourceCase{"Envelope0", 19, 0.6f},
                      SourceCase{"Envelope1", 20, 0.9f}, SourceCase{"FirstUnusedNumber", 21, 1.0f},
                      SourceCase{"LastUnusedNumber", 255, 1.0f}),
    [](const ::testing::TestParamInfo<SourceCase>& info) { return std::string(info.param.name); });

TEST(ModFactorControlInput, DiffersFromASeparatelyRoundedMultiplyAdd)
{
    SetDistinctSources();
    volatile float product = kFusedValue * kFusedScale;
    EXPECT_EQ(product + kFusedOffset, 0.0f);
    EXPECT_EQ(ModFactor(9), kFusedResult);
}

struct MidiCase
{
    const char* name;
    uint8_t     pitch;
    uint8_t     velocity;
    uint8_t     source;
    float       expected;
};

void PrintTo(const MidiCase& c, std::ostream* os)
{
    *os << c.name;
}

class ModFactorMidi : public ::testing::TestWithParam<MidiCase>
{};

TEST_P(ModFactorMidi, ReadsTheByteOver127)
{
    SetDistinctSources();
    modSources.midiPitch    = GetParam().pitch;
    modSources.midiVelocity = GetParam().velocity;
    EXPECT_EQ(ModFactor(GetParam().source), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    PitchAndVelocity, ModFactorMidi,
    ::testing::Values(MidiCase{"Pitch127", 127, 0, 10, 1.0f}, MidiCase{"Pitch0", 0, 127, 10, 0.0f},
                      MidiCase{"Pitch64", 64, 127, 10, 64.0f / 127.0f},
                      MidiCase{"Velocity127", 0, 127, 11, 1.0f}, MidiCase{"Velocity0", 127, 0, 11, 0.0f},
                      MidiCase{"Velocity100", 127, 100, 11, 100.0f / 127.0f}),
    [](const ::testing::TestParamInfo<MidiCase>& info) { return std::string(info.param.name); });

TEST(ModFactorLfo, WithTheDefaultSettingsSpansMinusHalfToOneAndAHalf)
{
    engine_test::PowerUpEngine();
    for(uint8_t k = 0; k < 3; k++)
    {
        const float amp        = fxSettings.lfoAmp[k];
        modSources.lfoValue[k] = -amp;
        EXPECT_EQ(ModFactor(1 + k), -0.5f) << "LFO " << int(k);
        modSources.lfoValue[k] = amp;
        EXPECT_EQ(ModFactor(1 + k), 1.5f) << "LFO " << int(k);
    }
}

TEST(ModFactorSettings, TakeEffectAtTheNextReadWithoutASetter)
{
    SetDistinctSources();
    fxSettings.lfoOffset[1] = -0.25f;
    fxSettings.cvAmp[0]     = 1.0f;
    EXPECT_EQ(ModFactor(2), 0.0f);
    EXPECT_EQ(ModFactor(4), 0.25f);
}
}  // namespace
