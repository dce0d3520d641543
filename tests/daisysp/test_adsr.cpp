#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "adsr.h"
#include "support_analysis.h"

namespace
{

using daisysp::Adsr;

constexpr float kSampleRate = 48000.0f;
constexpr float kNan        = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf        = std::numeric_limits<float>::infinity();

class AdsrTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        adsr_.Init(kSampleRate, 1);
        adsr_.SetTime(daisysp::ADSR_SEG_ATTACK, 0.01f);
        adsr_.SetTime(daisysp::ADSR_SEG_DECAY, 0.05f);
        adsr_.SetSustainLevel(0.5f);
        adsr_.SetTime(daisysp::ADSR_SEG_RELEASE, 0.1f);
    }

    // Steps with the gate until the segment changes; returns the steps taken.
    int StepsInSegment(bool gate, int limit = 10000000)
    {
        const uint8_t segment = adsr_.GetCurrentSegment();
        int           steps   = 0;
        while(adsr_.GetCurrentSegment() == segment && steps < limit)
        {
            adsr_.Process(gate);
            ++steps;
        }
        return steps;
    }

    std::vector<float> Run(bool gate, size_t n)
    {
        return analysis::Render(n, [this, gate] { return adsr_.Process(gate); });
    }

    Adsr adsr_;
};

TEST_F(AdsrTest, AttackReachesTheTopInTheSetTime)
{
    for(float seconds : {0.001f, 0.01f, 0.1f, 1.0f, 10.0f})
    {
        SetUp();
        adsr_.SetTime(daisysp::ADSR_SEG_ATTACK, seconds);
        adsr_.Process(true);
        const int    steps    = 1 + StepsInSegment(true);
        const double expected = seconds * kSampleRate;
        EXPECT_NEAR(steps, expected, 1.0 + 0.002 * expected) << seconds << " s";
        EXPECT_LE(adsr_.Process(true), 1.0f);
    }
}

TEST_F(AdsrTest, ReleaseFromTheTopEndsInTheSetTimeAtExactZero)
{
    for(float seconds : {0.001f, 0.1f, 2.0f, 10.0f})
    {
        SetUp();
        adsr_.SetSustainLevel(1.0f);
        adsr_.SetTime(daisysp::ADSR_SEG_RELEASE, seconds);
        Run(true, 1000);
        adsr_.Process(false);
        const int    steps    = 1 + StepsInSegment(false);
        const double expected = seconds * kSampleRate;
        EXPECT_NEAR(steps, expected, 1.0 + 0.002 * expected) << seconds << " s";
        EXPECT_EQ(adsr_.Process(false), 0.0f);
        EXPECT_FALSE(adsr_.IsRunning());
    }
}

TEST_F(AdsrTest, SegmentsFollowTheGateAndEndExactly)
{
    EXPECT_EQ(adsr_.GetCurrentSegment(), daisysp::ADSR_SEG_IDLE);
    EXPECT_EQ(adsr_.Process(false), 0.0f);
    adsr_.Process(true);
    EXPECT_EQ(adsr_.GetCurrentSegment(), daisysp::ADSR_SEG_ATTACK);
    StepsInSegment(true);
    EXPECT_EQ(adsr_.GetCurrentSegment(), daisysp::ADSR_SEG_DECAY);
    const std::vector<float> sustain = Run(true, 48000);
    EXPECT_EQ(sustain.back(), 0.5f);
    EXPECT_TRUE(adsr_.IsRunning());
    adsr_.Process(false);
    EXPECT_EQ(adsr_.GetCurrentSegment(), daisysp::ADSR_SEG_RELEASE);
    StepsInSegment(false);
    EXPECT_EQ(adsr_.GetCurrentSegment(), daisysp::ADSR_SEG_IDLE);
    EXPECT_FALSE(adsr_.IsRunning());
    for(float level : Run(false, 1000))
        ASSERT_EQ(level, 0.0f);
}

TEST_F(AdsrTest, ReleaseOfZeroFallsSilentAtOnce)
{
    adsr_.SetTime(daisysp::ADSR_SEG_RELEASE, 0.0f);
    Run(true, 2000);
    EXPECT_EQ(adsr_.Process(false), 0.0f);
    EXPECT_FALSE(adsr_.IsRunning());
}

TEST_F(AdsrTest, SustainLevelTakesEffectAtOnceAndIsLimited)
{
    struct Case
    {
        float level;
        float held;
    };
    const std::vector<Case> cases = {{0.8f, 0.8f},  {0.25f, 0.25f}, {1.5f, 1.0f}, {0.0f, 0.0f},
                                     {-1.0f, 0.0f}, {kNan, 0.0f},   {kInf, 1.0f}};
    for(const Case& c : cases)
    {
        SetUp();
        Run(true, 24000);  // sustaining at 0.5
        adsr_.SetSustainLevel(c.level);
        const std::vector<float> after = Run(true, 24000);
        if(c.held >= 0.5f)
        {
            EXPECT_EQ(after.front(), c.held) << c.level;  // raised: at once
        }
        EXPECT_EQ(after.back(), c.held) << c.level;
        EXPECT_EQ(adsr_.GetCurrentSegment(), daisysp::ADSR_SEG_DECAY) << c.level;
    }
}

TEST_F(AdsrTest, SustainOfZeroFallsSilentDuringTheDecay)
{
    adsr_.SetSustainLevel(0.0f);
    Run(true, 480 + 2400);  // attack and the set decay time
    EXPECT_EQ(adsr_.Process(true), 0.0f);
}

TEST_F(AdsrTest, ANewGateStartsFromTheCurrentLevelWithoutAJump)
{
    Run(true, 4800);
    Run(false, 480);  // a tenth of the way down the release
    const float before = adsr_.Process(false);
    ASSERT_GT(before, 0.01f);
    const float first = adsr_.Process(true);
    EXPECT_GT(first, before);
    EXPECT_LT(first - before, 0.02f);  // one attack step, not a restart from 0 or 1
    // From there the attack reaches the top sooner than from silence.
    EXPECT_LT(StepsInSegment(true), 480);
}

TEST_F(AdsrTest, EnvelopeStaysWithinZeroAndOneAndNeverTurnsDenormal)
{
    std::vector<float> levels;
    for(int cycle = 0; cycle < 4; ++cycle)
    {
        for(float level : Run(true, 1000 + 3000 * cycle))
            levels.push_back(level);
        for(float level : Run(false, 2000 * cycle + 500))
            levels.push_back(level);
    }
    for(float level : Run(false, 48000))
        levels.push_back(level);
    for(float level : levels)
    {
        ASSERT_GE(level, 0.0f);
        ASSERT_LE(level, 1.0f);
        ASSERT_NE(std::fpclassify(level), FP_SUBNORMAL);
    }
    EXPECT_EQ(levels.back(), 0.0f);
}

TEST(Adsr, TimesCountInBlocksWhenProcessedOncePerBlock)
{
    Adsr adsr;
    adsr.Init(kSampleRate, 48);
    adsr.SetTime(daisysp::ADSR_SEG_ATTACK, 0.1f);
    int steps = 0;
    while(adsr.Process(true) < 1.0f)
        ++steps;
    EXPECT_NEAR(steps + 1, 100, 1);
}

TEST(Adsr, AnySampleRateOrBlockSizeKeepsTheEnvelopeFiniteAndEnding)
{
    struct Case
    {
        float sample_rate;
        int   block_size;
    };
    const Case cases[] = {{kNan, 1},  {kInf, 1},     {-kInf, 1},     {0.0f, 1},           {-48000.0f, 1},
                          {1e30f, 1}, {48000.0f, 0}, {48000.0f, -5}, {48000.0f, 1 << 30}, {1e-30f, 1}};
    for(const Case& c : cases)
    {
        Adsr adsr;
        adsr.Init(c.sample_rate, c.block_size);
        adsr.SetTime(daisysp::ADSR_SEG_ATTACK, 0.0f);
        adsr.SetTime(daisysp::ADSR_SEG_RELEASE, 0.0f);
        for(int n = 0; n < 48000; ++n)
        {
            const float level = adsr.Process(n < 24000);
            ASSERT_TRUE(std::isfinite(level) && level >= 0.0f && level <= 1.0f)
                << c.sample_rate << " / " << c.block_size << " step " << n;
        }
        EXPECT_FALSE(adsr.IsRunning()) << c.sample_rate << " / " << c.block_size;
    }
}

TEST(Adsr, AnySetterInputKeepsTheEnvelopeFiniteWithinZeroAndOne)
{
    const std::vector<float> hostile = {kNan, kInf, -kInf, -1e30f, 1e30f, -5.0f, 0.0f, 1e-42f, 1e-9f, 3.0e6f};
    const std::vector<int>   segments = {daisysp::ADSR_SEG_ATTACK,
                                         daisysp::ADSR_SEG_DECAY,
                                         daisysp::ADSR_SEG_RELEASE,
                                         daisysp::ADSR_SEG_IDLE,
                                         3,
                                         -1,
                                         99};
    for(float value : hostile)
    {
        for(int segment : segments)
        {
            Adsr adsr;
            adsr.Init(kSampleRate);
            adsr.SetTime(segment, value);
            adsr.SetSustainLevel(value);
            std::vector<float> levels;
            for(int n = 0; n < 4000; ++n)
                levels.push_back(adsr.Process(n % 1500 < 1000));
            for(float level : levels)
            {
                ASSERT_TRUE(std::isfinite(level)) << value << " segment " << segment;
                ASSERT_GE(level, 0.0f) << value << " segment " << segment;
                ASSERT_LE(level, 1.0f) << value << " segment " << segment;
            }
        }
    }
}

}  // namespace
