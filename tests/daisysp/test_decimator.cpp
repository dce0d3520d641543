#include <gtest/gtest.h>

#include <algorithm>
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

// The 16-bit grid, rounded to nearest. Inputs within a small part of a step from halfway
// may round either way in float, so compare with QuantisedNear.
float Quantised(float x)
{
    return static_cast<float>(std::lround(static_cast<double>(x) * 32767.0)) / 32768.0f;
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
                // A new run starts with the input of that very sample (the staircase's
                // neighbours are 32 steps of the grid away).
                ASSERT_NEAR(y, Quantised(Staircase(n)), 1.01f / 32768.0f) << c.factor << " at " << n;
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
    // 0.3 quantises to 9830 (0x2666), -0.3 to -9830; both round to the nearest step of the
    // coarser grid, symmetrically (clearing the bits alone would give -9984 and -1.0).
    const std::vector<Case> cases = {
        {0.0f, 0.3f, 9830.0f / 32768.0f},
        {0.25f, 0.3f, 9824.0f / 32768.0f},
        {0.5f, 0.3f, 9728.0f / 32768.0f},
        {0.5f, -0.3f, -9728.0f / 32768.0f},
        {0.55f, 0.3f, 9728.0f / 32768.0f},
        {0.5f, 0.302f, 9984.0f / 32768.0f},
        {0.5f, -0.302f, -9984.0f / 32768.0f},
        {0.99f, 0.3f, 0.0f},
        {0.99f, -0.3f, 0.0f},
        {0.99f, 0.6f, 1.0f},
        {0.99f, -0.6f, -1.0f},
        {1.0f, 0.3f, 0.0f},
        {1.0f, -0.3f, 0.0f},
        {1.0f, -1.0f, 0.0f},
        {0.0f, 1.0f, 32767.0f / 32768.0f},
        {0.0f, -1.0f, -32767.0f / 32768.0f},
        {0.0f, 0.5f / 32767.0f - 2e-7f, 0.0f},
        {0.0f, 0.5f / 32767.0f + 2e-7f, 1.0f / 32768.0f},
        {0.0f, -0.5f / 32767.0f + 2e-7f, 0.0f},
        {0.0f, -0.5f / 32767.0f - 2e-7f, -1.0f / 32768.0f},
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

// Rounding to the nearest step keeps the error within half a step either way, so a
// zero-mean input stays zero-mean. Truncating instead gave a DC offset of half a step:
// -0.0625 (-24 dBFS) at crush 0.75.
TEST(Decimator, BitCrushRoundsToTheNearestStepAndAddsNoDc)
{
    struct Case
    {
        float bitcrush;
        int   bits;  // removed
    };
    const std::vector<Case> cases = {{0.0f, 0}, {0.25f, 4}, {0.5f, 8}, {0.75f, 12}, {0.9f, 14}, {0.99f, 15}};
    // Zero-mean noise: each value is followed by its negation.
    std::vector<float> noise;
    for(float x : analysis::Noise(48000, 7))
    {
        noise.push_back(x);
        noise.push_back(-x);
    }
    for(const Case& c : cases)
    {
        Decimator    decimator = MakeDecimator(0.0f, c.bitcrush);
        const double half_step = std::ldexp(1.0, c.bits - 1) / 32768.0;
        double       sum       = 0.0;
        double       sine_sum  = 0.0;
        double       worst     = 0.0;
        for(float x : noise)
        {
            const float y = decimator.Process(x);
            sum += y;
            worst = std::max(worst, std::fabs(static_cast<double>(y) - x));
        }
        // A sine of many whole cycles, 0.3 of full scale.
        constexpr int kSineSamples = 48000;
        for(int n = 0; n < kSineSamples; ++n)
            sine_sum += decimator.Process(static_cast<float>(0.3 * std::sin(2.0 * 3.14159265358979 * n / 480.0)));
        const double dc_dbfs      = analysis::AmplitudeDb(std::fabs(sum / noise.size()));
        const double sine_dc_dbfs = analysis::AmplitudeDb(std::fabs(sine_sum / kSineSamples));
        EXPECT_LE(dc_dbfs, -80.0) << "crush " << c.bitcrush;
        EXPECT_LE(sine_dc_dbfs, -80.0) << "crush " << c.bitcrush;
        // Half a coarse step, plus the 16-bit grid's own rounding and scale (32767 vs 32768).
        EXPECT_LE(worst, (c.bits > 0 ? half_step : 0.0) + 1.5 / 32768.0) << "crush " << c.bitcrush;
    }
}

}  // namespace
