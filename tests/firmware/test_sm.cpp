// The stepped modulator over many samples at 48 kHz. Steps are found by a sequence
// whose 16 stored values all differ, so every step changes the value; the rows of
// the other two modulators hold a value no step of modulator 0 may ever play.
#include <gtest/gtest.h>
#include <string.h>

#include <ostream>
#include <string>
#include <vector>

#include "main.h"
#include "sm.h"

// The engine's three modulators, which its setter drives.
extern SM smMod[3];

namespace
{
constexpr float   kSampleRate = 48000.0f;
// The stored steps run from 10 to 25, so a played value minus 10 is its position. None of them is
// 0, the value lastValue starts with, so the very first step shows up as a change too.
constexpr float   kFirstStep  = 10.0f;
// Turned into a position this gives -1 - 10 = -11, which fails the range check of the sequence
// test.
constexpr float   kNotInRow   = -1.0f;
constexpr uint8_t kControl0   = 4;

class SteppedModulator : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // GoogleTest builds a new fixture for each test, but fxSettings and modSources are globals
        // and keep what an earlier test wrote. Clearing them also leaves smSyncMod at 0, so a test
        // runs free at its own rate unless it names a sync source.
        memset(&fxSettings, 0, sizeof fxSettings);
        memset(&modSources, 0, sizeof modSources);
        fxSettings.smGateLen   = 0.5f;
        fxSettings.smSeqLen[0] = 16;
        for(int k = 0; k < 16; k++)
        {
            fxSettings.smSeqVal[0][k] = kFirstStep + (float)k;
            fxSettings.smSeqVal[1][k] = kNotInRow;
            fxSettings.smSeqVal[2][k] = kNotInRow;
        }
        fxSettings.cvAmp[0]       = 1.0f;
        fxSettings.smSyncLevel[0] = 0.5f;
    }

    void Start(uint8_t type, float freq, float amp = 1.0f, float offset = 0.0f)
    {
        sm.Init(0, kSampleRate, type, freq, amp, offset);
    }

    // The calls, counted from 0, in which the value changed.
    std::vector<size_t> StepCalls(size_t calls)
    {
        std::vector<size_t> steps;
        // lastValue carries the value over from the previous StepCalls, so a step on the first
        // call is found although the count starts at 0 again. A step shows only if it changes the
        // value, so this needs a sequence with differing neighbours.
        float               previous = lastValue;
        for(size_t i = 0; i < calls; i++)
        {
            const float v = sm.Process();
            sm.Gate();
            if(v != previous)
                steps.push_back(i);
            previous = v;
        }
        lastValue = previous;
        return steps;
    }

    // The sequence positions played by the next `calls` calls.
    std::vector<int> Positions(size_t calls)
    {
        // The cast takes kFirstStep off again: 12 is position 2. lastValue is not updated here, so
        // a StepCalls after this would compare with an older value.
        std::vector<int> positions;
        for(size_t i = 0; i < calls; i++)
            positions.push_back((int)(sm.Process() - kFirstStep));
        return positions;
    }

    SM    sm;
    float lastValue = 0.0f;
};

// 48000 / freq gives 480, 4800 and 48000 samples. The expected periods are the counts the
// modulator really takes, 4801 and 47970 at the two slow rates, and the test allows no deviation
// from them.
struct RateCase
{
    const char* name;
    float       freq;
    size_t      period;
};

// Test listings show the case by its name.
void PrintTo(const RateCase& c, std::ostream* os)
{
    *os << c.name;
}

class SteppedModulatorRate : public SteppedModulator, public ::testing::WithParamInterface<RateCase>
{};

TEST_P(SteppedModulatorRate, StepsOnTheFirstCallAndThenOncePerPeriod)
{
    const size_t period = GetParam().period;
    Start(4, GetParam().freq);
    // Three and a half periods hold exactly four steps: with 480 samples that is 1680 calls and
    // steps at 0, 480, 960 and 1440. The extra half would show a stray step after the last one.
    const std::vector<size_t> expected = {0, period, 2 * period, 3 * period};
    EXPECT_EQ(StepCalls(3 * period + period / 2), expected);
}

INSTANTIATE_TEST_SUITE_P(FreeRunningAt48kHz, SteppedModulatorRate,
                         ::testing::Values(RateCase{"HundredPerSecond", 100.0f, 480},
                                           RateCase{"TenPerSecondOneSampleLong", 10.0f, 4801},
                                           RateCase{"OnePerSecondThirtySamplesShort", 1.0f, 47970}),
                         [](const ::testing::TestParamInfo<RateCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(SteppedModulator, RateZeroAtPhaseZeroStepsOnEverySample)
{
    // Started at rate 0, the modulator steps on each Process call. Many tests below rely on this
    // to count calls as steps. At the wrap from position 15 to 0 the value goes from 25 to 10, so
    // that step counts as well.
    Start(4, 0.0f);
    const std::vector<size_t> steps = StepCalls(100);
    ASSERT_EQ(steps.size(), 100u);
    EXPECT_EQ(steps.back(), 99u);
}

TEST_F(SteppedModulator, RateZeroStopsThePhaseWhereItStands)
{
    Start(4, 100.0f);
    ASSERT_EQ(StepCalls(100).size(), 1u);
    sm.SetFreq(0.0f);
    EXPECT_TRUE(StepCalls(100000).empty());
    // Back at the old rate the period goes on from the phase it had reached.
    sm.SetFreq(100.0f);
    // The 100 calls before the stop used up part of the 480-sample period and the calls at rate 0
    // added nothing, so the step comes at 480 - 100 = 380. Had SetFreq restarted the phase, it
    // would fall elsewhere.
    const std::vector<size_t> expected = {380};
    EXPECT_EQ(StepCalls(400), expected);
}

struct GateCase
{
    const char* name;
    float       gateLen;
    size_t      highSamples;
};

void PrintTo(const GateCase& c, std::ostream* os)
{
    *os << c.name;
}

class SteppedModulatorGate : public SteppedModulator, public ::testing::WithParamInterface<GateCase>
{};

TEST_P(SteppedModulatorGate, IsHighForItsShareOfEachStepPeriod)
{
    fxSettings.smGateLen  = GetParam().gateLen;
    const size_t expected = GetParam().highSamples;
    // The type matters only for its steps here; the value is not looked at. Periods of 480 start
    // at call 0, so i below is the distance from the step.
    Start(0, 100.0f);
    for(int p = 0; p < 5; p++)
    {
        size_t high     = 0;
        size_t lastHigh = 0;
        for(size_t i = 0; i < 480; i++)
        {
            sm.Process();
            const float g = sm.Gate();
            ASSERT_TRUE(g == 0.0f || g == 1.0f);
            if(g == 1.0f)
            {
                high++;
                lastHigh = i;
            }
        }
        // Zero needs its own check: the tolerance of one sample below would let a single high
        // sample pass, and lastHigh + 1 == high cannot hold when no sample was high.
        if(expected == 0)
        {
            EXPECT_EQ(high, 0u) << "period " << p;
            continue;
        }
        EXPECT_NEAR((double)high, (double)expected, 1.0) << "period " << p;
        // When the last high index is one less than the count, the high samples fill 0 to high - 1
        // without a gap: 120 of them must end at index 119.
        EXPECT_EQ(lastHigh + 1, high) << "the gate is high from the step on, period " << p;
    }
}

INSTANTIATE_TEST_SUITE_P(GateLengths, SteppedModulatorGate,
                         ::testing::Values(GateCase{"Quarter", 0.25f, 120}, GateCase{"Half", 0.5f, 240},
                                           GateCase{"NineTenths", 0.9f, 432},
                                           GateCase{"ZeroKeepsTheGateLow", 0.0f, 0}),
                         [](const ::testing::TestParamInfo<GateCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(SteppedModulator, ToggleAlternatesBetweenLevelAndZeroAndGatesOnlyTheRise)
{
    const float level = 2.5f;
    // A level of 2.5 must come out unchanged, so this type is not limited to 1 as noise and chance
    // are. The first step rises from 0, which puts the level in the even periods.
    Start(2, 100.0f, level, 0.0f);
    for(int p = 0; p < 20; p++)
    {
        const float expected = p % 2 == 0 ? level : 0.0f;
        size_t      high     = 0;
        for(size_t i = 0; i < 480; i++)
        {
            ASSERT_EQ(sm.Process(), expected) << "period " << p << ", sample " << i;
            high += sm.Gate() == 1.0f;
        }
        if(p % 2 == 0)
            EXPECT_GT(high, 0u) << "period " << p;
        else
            EXPECT_EQ(high, 0u) << "period " << p;
    }
}

TEST_F(SteppedModulator, CrawlWithOffsetOneRisesByATenthOfTheAmplitudeAndStaysAtOne)
{
    // Repeated sums of 0.1 are inexact in single precision, hence the tolerance on the way up.
    // From the tenth step on the value must be exactly 1.
    Start(1, 0.0f, 1.0f, 1.0f);
    for(int k = 0; k < 9; k++)
        EXPECT_NEAR(sm.Process(), 0.1f * (float)(k + 1), 1e-6f) << "step " << k;
    for(int k = 9; k < 40; k++)
        EXPECT_EQ(sm.Process(), 1.0f) << "step " << k;
}

TEST_F(SteppedModulator, CrawlWithOffsetZeroReversesAtEveryStepAndStopsAtZero)
{
    Start(1, 0.0f, 1.0f, 0.0f);
    for(int k = 0; k < 40; k++)
        EXPECT_EQ(sm.Process(), k % 2 == 0 ? 0.1f : 0.0f) << "step " << k;
}

TEST_F(SteppedModulator, NoiseRangesFromTheOffsetUpToOne)
{
    // Draws spread evenly over 0.7 to 1.2 and limited to 1 would land on 1 in 0.2 / 0.5 of the
    // steps, about 400 of 1000. The bounds 300 and 700 leave room for chance.
    Start(0, 0.0f, 0.5f, 0.7f);
    size_t atOne = 0;
    for(int k = 0; k < 1000; k++)
    {
        const float v = sm.Process();
        ASSERT_GE(v, 0.7f);
        ASSERT_LE(v, 1.0f);
        atOne += v == 1.0f;
    }
    EXPECT_GT(atOne, 300u);
    EXPECT_LT(atOne, 1000u - 300u);
}

TEST_F(SteppedModulator, ChanceTakesANewValueAtHalfTheStepsWithOffsetOneHalf)
{
    Start(3, 0.0f, 0.9f, 0.5f);
    size_t changes  = 0;
    size_t low      = 0;
    float  previous = 0.0f;
    for(int k = 0; k < 2000; k++)
    {
        const float v = sm.Process();
        ASSERT_GE(v, 0.0f);
        ASSERT_LT(v, 0.9f);
        changes += v != previous;
        // About 1000 new values spread over 0 to 0.9 put some 280 below 0.25. If the offset 0.5
        // were added to the value, there would be none.
        low += v < 0.25f && v != previous;
        previous = v;
    }
    EXPECT_NEAR((double)changes, 1000.0, 150.0);
    // The offset is the chance of holding, never added to the value.
    EXPECT_GT(low, 100u);
}

TEST_F(SteppedModulator, ChanceLimitsNewValuesToOne)
{
    // Values spread evenly over 0 to 2 exceed 1 half the time and must then come out as exactly 1,
    // so about 500 of 1000 do.
    Start(3, 0.0f, 2.0f, 0.0f);
    size_t atOne = 0;
    for(int k = 0; k < 1000; k++)
    {
        const float v = sm.Process();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        atOne += v == 1.0f;
    }
    EXPECT_NEAR((double)atOne, 500.0, 100.0);
}

TEST_F(SteppedModulator, ChanceWithOffsetOneNeverTakesANewValue)
{
    Start(3, 0.0f, 1.0f, 1.0f);
    // A step that holds the old value must not open the gate either. At rate 0 each of these calls
    // is a step, so there are 10000 chances for a wrong draw.
    for(int k = 0; k < 10000; k++)
    {
        ASSERT_EQ(sm.Process(), 0.0f);
        ASSERT_EQ(sm.Gate(), 0.0f);
    }
}

TEST_F(SteppedModulator, TypesAboveFourDoNothing)
{
    Start(5, 0.0f);
    for(int k = 0; k < 100; k++)
    {
        ASSERT_EQ(sm.Process(), 0.0f);
        ASSERT_EQ(sm.Gate(), 0.0f);
    }
}

// A step moves on before it plays, so after a reset the first value is that of position 1: length
// 3 gives 1, 2, 0. Lengths 0 and 1 stay at position 0, and lengths above 16 play as 16.
struct SequenceCase
{
    const char*      name;
    uint8_t          length;
    std::vector<int> positions;
};

void PrintTo(const SequenceCase& c, std::ostream* os)
{
    *os << c.name;
}

class SteppedModulatorSequence : public SteppedModulator, public ::testing::WithParamInterface<SequenceCase>
{};

const std::vector<int> kAllSixteen = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 0, 1};

// Two steps move the position on first, so a missing reset shows.
TEST_P(SteppedModulatorSequence, AfterSetTypeStartsAtStepOneAndStaysInTheStoredRow)
{
    fxSettings.smSeqLen[0] = GetParam().length;
    Start(4, 0.0f);
    sm.Process();
    sm.Process();
    // Two steps have reached position 2 at length 3 or more, so without a reset length 3 would go
    // on with 0 and length 16 with 3, not with 1. Setting the type it already has must reset it
    // too.
    sm.SetType(4);
    const std::vector<int>& expected = GetParam().positions;
    EXPECT_EQ(Positions(expected.size()), expected);
    for(int position : Positions(600))
    {
        ASSERT_GE(position, 0);
        ASSERT_LT(position, 16);
    }
}

INSTANTIATE_TEST_SUITE_P(Lengths, SteppedModulatorSequence,
                         ::testing::Values(SequenceCase{"Three", 3, {1, 2, 0, 1, 2, 0, 1}},
                                           SequenceCase{"OnePlaysStepZero", 1, {0, 0, 0, 0}},
                                           SequenceCase{"ZeroPlaysStepZero", 0, {0, 0, 0, 0}},
                                           SequenceCase{"Sixteen", 16, kAllSixteen},
                                           SequenceCase{"SeventeenPlaysSixteen", 17, kAllSixteen},
                                           SequenceCase{"TwoHundredFiftyFivePlaysSixteen", 255, kAllSixteen}),
                         [](const ::testing::TestParamInfo<SequenceCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(SteppedModulator, EditingTheRateThroughTheSetterRestartsTheSequence)
{
    fxSettings.smType[0]   = 4;
    fxSettings.smFreq[0]   = 0.0f;
    fxSettings.smAmp[0]    = 1.0f;
    fxSettings.smOffset[0] = 0.0f;
    // This test drives the engine's global modulator, not the fixture's sm, so it has to be
    // initialised here. Five steps bring it to position 5; without the restart the next value
    // would be that of position 6.
    smMod[0].Init(0, kSampleRate, 4, 0.0f, 1.0f, 0.0f);
    for(int k = 0; k < 5; k++)
        smMod[0].Process();
    FXSMSet(0);
    EXPECT_EQ(smMod[0].Process(), kFirstStep + 1.0f);
}

struct SyncSegment
{
    float  source;
    size_t samples;
    size_t steps;
    float  gate;
};

// The gate follows the latch, whatever the gate length; the level counts as reached.
TEST_F(SteppedModulator, SyncedStepsOncePerRisingCrossingAndGatesWhileTheSourceStaysUp)
{
    // At 100 Hz a free-running modulator would step five times in the first 2000 samples, and a
    // gate length of 0.5 would drop the gate after 240. One step and a gate that stays high show
    // that the source alone decides. The fifth segment rises and steps; the sixth stays above 0.5
    // and does not.
    const std::vector<SyncSegment> script = {
        {0.8f, 2000, 1, 1.0f}, {0.2f, 500, 0, 0.0f}, {0.5f, 500, 1, 1.0f},
        {0.49f, 10, 0, 0.0f},  {0.9f, 10, 1, 1.0f},  {0.6f, 1000, 0, 1.0f},
    };
    fxSettings.smSyncMod[0] = kControl0;
    Start(4, 100.0f);
    for(size_t s = 0; s < script.size(); s++)
    {
        modSources.cvValue[0] = script[s].source;
        size_t steps          = 0;
        for(size_t i = 0; i < script[s].samples; i++)
        {
            const float v = sm.Process();
            steps += v != lastValue;
            lastValue = v;
            ASSERT_EQ(sm.Gate(), script[s].gate) << "segment " << s << ", sample " << i;
        }
        EXPECT_EQ(steps, script[s].steps) << "segment " << s;
        EXPECT_EQ(modSources.smSync[0], script[s].gate == 1.0f) << "segment " << s;
    }
}

TEST_F(SteppedModulator, SwitchingSyncOffKeepsTheLatch)
{
    fxSettings.smSyncMod[0] = kControl0;
    modSources.cvValue[0]   = 0.8f;
    Start(4, 100.0f);
    ASSERT_EQ(StepCalls(10).size(), 1u);

    fxSettings.smSyncMod[0] = 0;
    // The steps taken while running free are absorbed into lastValue here, so they cannot show up
    // in the counts after sync is back on.
    StepCalls(1000);
    EXPECT_TRUE(modSources.smSync[0]);

    // Synced again with the source still up: no step until it has fallen once.
    fxSettings.smSyncMod[0] = kControl0;
    EXPECT_TRUE(StepCalls(1000).empty());
    EXPECT_EQ(sm.Gate(), 1.0f);
    // One call below the level is enough to release the latch, and the next call above it steps at
    // once.
    modSources.cvValue[0] = 0.2f;
    EXPECT_TRUE(StepCalls(1).empty());
    modSources.cvValue[0]              = 0.8f;
    const std::vector<size_t> expected = {0};
    EXPECT_EQ(StepCalls(10), expected);
}
}  // namespace
