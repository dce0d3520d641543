#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "decimator.h"
#include "support_analysis.h"

namespace
{

using daisysp::Decimator;

constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

Decimator MakeDecimator(float downsample, float bitcrush)
{
    Decimator decimator;
    decimator.Init();
    decimator.SetDownsampleFactor(downsample);
    decimator.SetBitcrushFactor(bitcrush);
    return decimator;
}

// A different value every sample, 16 steps of the 16-bit grid apart.
float Staircase(int n)
{
    return static_cast<float>(n % 2000 - 1000) / 1000.0f;
}

float Quantised(float x)
{
    return static_cast<float>(static_cast<int>(x * 32767.0f)) / 32768.0f;
}

TEST(Decimator, HoldsEachTakenInputForNinetySixTimesTheFactorSquaredSamples)
{
    struct Case
    {
        float  factor;
        double hold;
    };
    const std::vector<Case> cases    = {{0.0f, 1.0},  {0.05f, 1.0},  {0.1f, 1.0},  {0.2f, 3.84},
                                        {0.5f, 24.0}, {0.7f, 47.04}, {1.0f, 96.0}, {3.0f, 96.0}};
    constexpr int           kSamples = 96000;
    for(const Case& c : cases)
    {
        Decimator decimator = MakeDecimator(c.factor, 0.0f);
        int       runs      = 0;
        float     previous  = kNan;
        for(int n = 0; n < kSamples; ++n)
        {
            const float y = decimator.Process(Staircase(n));
            if(y != previous)
            {
                // A new run starts with the input of that very sample.
                ASSERT_EQ(y, Quantised(Staircase(n))) << c.factor << " at " << n;
                ++runs;
            }
            previous = y;
        }
        EXPECT_NEAR(static_cast<double>(kSamples) / runs, c.hold, 0.01 * c.hold) << c.factor;
    }
}

TEST(Decimator, RemovesTheLowBitsOfA16BitQuantisation)
{
    struct Case
    {
        float factor;
        float in;
        float out;
    };
    // 0.3 quantises to 9830 (0x2666), -0.3 to -9830; masking rounds towards minus infinity.
    const std::vector<Case> cases = {
        {0.0f, 0.3f, 9830.0f / 32768.0f},
        {0.25f, 0.3f, 9824.0f / 32768.0f},
        {0.5f, 0.3f, 9728.0f / 32768.0f},
        {0.5f, -0.3f, -9984.0f / 32768.0f},
        {0.55f, 0.3f, 9728.0f / 32768.0f},
        {0.99f, 0.3f, 0.0f},
        {0.99f, -0.3f, -1.0f},
        {1.0f, 0.3f, 0.0f},
        {1.0f, -0.3f, 0.0f},
        {1.0f, -1.0f, 0.0f},
        {0.0f, 1.0f, 32767.0f / 32768.0f},
        {0.0f, -1.0f, -32767.0f / 32768.0f},
    };
    for(const Case& c : cases)
    {
        Decimator decimator = MakeDecimator(0.0f, c.factor);
        EXPECT_EQ(decimator.Process(c.in), c.out) << "factor " << c.factor << " input " << c.in;
    }
}

TEST(Decimator, ClipsInputsBeyondFullScaleAndTakesNanAsSilence)
{
    struct Case
    {
        float in;
        float out;
    };
    const std::vector<Case> cases = {{5.0f, 32767.0f / 32768.0f},
                                     {-5.0f, -32767.0f / 32768.0f},
                                     {kInf, 32767.0f / 32768.0f},
                                     {-kInf, -32767.0f / 32768.0f},
                                     {kNan, 0.0f},
                                     {1e-10f, 0.0f},
                                     {-1e-10f, 0.0f},
                                     {1e30f, 32767.0f / 32768.0f}};
    for(const Case& c : cases)
    {
        Decimator decimator = MakeDecimator(0.0f, 0.0f);
        EXPECT_EQ(decimator.Process(c.in), c.out) << c.in;
    }
}

TEST(Decimator, ABitCrushChangeActsOnTheHeldSampleAtOnce)
{
    Decimator decimator = MakeDecimator(1.0f, 0.0f);
    EXPECT_EQ(decimator.Process(0.3f), 9830.0f / 32768.0f);
    decimator.SetBitcrushFactor(0.5f);
    EXPECT_EQ(decimator.Process(0.9f), 9728.0f / 32768.0f);
}

TEST(Decimator, AnySetterInputKeepsTheOutputWithinFullScale)
{
    const std::vector<float> hostile = {kNan,  kInf, -kInf,  -1e30f, 1e30f, -5.0f,
                                        -0.5f, 0.0f, 1e-42f, 0.999f, 2.0f};
    for(float value : hostile)
    {
        for(float other : {0.0f, 0.5f, 1.0f})
        {
            Decimator          downsample_set = MakeDecimator(value, other);
            Decimator          bitcrush_set   = MakeDecimator(other, value);
            std::vector<float> out;
            for(int n = 0; n < 4000; ++n)
            {
                const float in = 1.5f * std::sin(0.01f * static_cast<float>(n));
                out.push_back(downsample_set.Process(in));
                out.push_back(bitcrush_set.Process(in));
            }
            EXPECT_TRUE(analysis::FiniteAndBounded(out, 1.0f)) << value << " with " << other;
        }
    }
}

}  // namespace
