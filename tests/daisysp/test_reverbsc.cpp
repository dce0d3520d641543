#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "reverbsc.h"
#include "support_analysis.h"

namespace
{

using analysis::Noise;

constexpr float kSampleRate = 48000.0f;
constexpr float kInf        = std::numeric_limits<float>::infinity();

struct Stereo
{
    std::vector<float> left;
    std::vector<float> right;
};

std::unique_ptr<daisysp::ReverbSc> MakeReverb(float feedback, float lp_freq)
{
    auto reverb = std::make_unique<daisysp::ReverbSc>();
    EXPECT_EQ(reverb->Init(kSampleRate), 0);
    reverb->SetFeedback(feedback);
    reverb->SetLpFreq(lp_freq);
    return reverb;
}

// Runs n frames; in_left and in_right give the input of frame i (zero past their end).
Stereo Render(daisysp::ReverbSc& reverb, size_t n, const std::vector<float>& in_left,
              const std::vector<float>& in_right)
{
    Stereo out{std::vector<float>(n), std::vector<float>(n)};
    for(size_t i = 0; i < n; ++i)
    {
        const float a = i < in_left.size() ? in_left[i] : 0.0f;
        const float b = i < in_right.size() ? in_right[i] : 0.0f;
        reverb.Process(a, b, &out.left[i], &out.right[i]);
    }
    return out;
}

double MeasureRt60(float feedback)
{
    auto         reverb   = MakeReverb(feedback, 8000.0f);
    const Stereo response = Render(*reverb, 8 * 48000, {1.0f}, {1.0f});
    return 0.5
           * (analysis::DecayTime60(response.left, kSampleRate)
              + analysis::DecayTime60(response.right, kSampleRate));
}

TEST(ReverbSc, DecayTimeRisesWithFeedback)
{
    const double rt03 = MeasureRt60(0.3f);
    const double rt06 = MeasureRt60(0.6f);
    const double rt09 = MeasureRt60(0.9f);
    RecordProperty("rt60_s",
                   std::to_string(rt03) + " / " + std::to_string(rt06) + " / " + std::to_string(rt09));
    // Measured 0.44 s, 0.85 s and 4.15 s (T30, mean of both sides), near the usual
    // kit's 0.41 s, 0.85 s and 3.7 s.
    EXPECT_NEAR(rt03, 0.44, 0.05);
    EXPECT_NEAR(rt06, 0.85, 0.08);
    EXPECT_NEAR(rt09, 4.15, 0.4);
    EXPECT_LT(rt03, rt06);
    EXPECT_LT(rt06, rt09);
}

TEST(ReverbSc, GivesOnlyTheWetSignal)
{
    auto         reverb = MakeReverb(0.6f, 8000.0f);
    const Stereo out    = Render(*reverb, 4000, {1.0f}, {1.0f});
    // The shortest line is 1933 samples at 44.1 kHz, less 0.6 ms of sweep: about 2075
    // samples at 48 kHz. Nothing may come out before it.
    float first_echo = 0.0f;
    for(size_t i = 0; i < out.left.size(); ++i)
    {
        if(i < 2070)
        {
            ASSERT_EQ(out.left[i], 0.0f) << i;
            ASSERT_EQ(out.right[i], 0.0f) << i;
        }
        else if(i < 2200)
        {
            first_echo = std::max(first_echo, std::fabs(out.left[i]) + std::fabs(out.right[i]));
        }
    }
    EXPECT_GT(first_echo, 0.01f);
}

TEST(ReverbSc, AnInputOnOneSideReverberatesOnBoth)
{
    auto         reverb = MakeReverb(0.8f, 8000.0f);
    const Stereo out    = Render(*reverb, 48000, Noise(4800, 5), {});
    double       left = 0.0, right = 0.0;
    for(size_t i = 0; i < out.left.size(); ++i)
    {
        left += double(out.left[i]) * out.left[i];
        right += double(out.right[i]) * out.right[i];
    }
    EXPECT_GT(right, 0.1 * left);
}

// Share of the tail's energy above a few kHz, by the energy of the first difference.
double Brightness(float lp_freq)
{
    auto         reverb = MakeReverb(0.8f, lp_freq);
    const Stereo out    = Render(*reverb, 48000, Noise(4800, 9), Noise(4800, 10));
    double       total = 0.0, high = 0.0;
    for(size_t i = 24000; i < out.left.size(); ++i)
    {
        total += double(out.left[i]) * out.left[i];
        const double difference = double(out.left[i]) - out.left[i - 1];
        high += difference * difference;
    }
    return high / total;
}

TEST(ReverbSc, ALowerCutoffDarkensTheTail)
{
    const double dark   = Brightness(1000.0f);
    const double bright = Brightness(16000.0f);
    EXPECT_LT(dark, 0.25 * bright);
}

TEST(ReverbSc, SilenceInGivesExactSilenceOutOnceTheTailHasDied)
{
    auto reverb = MakeReverb(0.9f, 8000.0f);
    // The slowest modes lose about 10 dB a second here; after 32 s a tail that kept
    // itself alive in ever smaller numbers would still show.
    Render(*reverb, 32 * 48000, Noise(4800, 11), Noise(4800, 12));
    const Stereo out = Render(*reverb, 48000, {}, {});
    for(size_t i = 0; i < out.left.size(); ++i)
    {
        ASSERT_EQ(out.left[i], 0.0f) << i;
        ASSERT_EQ(out.right[i], 0.0f) << i;
    }
}

// A low sine comes out as a smooth wave: every read takes its two neighbours from the right
// place, across each ring's end and through every restart of the delay sweeps (a stale or
// misplaced sample, or a jump of the read position, would stand out as a spike in the
// second difference, which is tiny for a 50 Hz wave).
TEST(ReverbSc, ALowSineComesOutWithoutSpikes)
{
    auto               reverb = MakeReverb(0.8f, 8000.0f);
    std::vector<float> sine(5 * 48000);
    for(size_t i = 0; i < sine.size(); ++i)
        sine[i] = 0.5f * std::sin(2.0f * 3.14159265f * 50.0f * static_cast<float>(i) / kSampleRate);
    const Stereo out = Render(*reverb, sine.size(), sine, sine);
    for(const std::vector<float>* side : {&out.left, &out.right})
    {
        const std::vector<float>& y       = *side;
        double                    largest = 0.0, worst = 0.0;
        for(size_t i = 48000; i < y.size(); ++i)
        {
            largest = std::max(largest, std::fabs(double(y[i])));
            worst   = std::max(worst, std::fabs(double(y[i]) - 2.0 * y[i - 1] + y[i - 2]));
        }
        // A 50 Hz wave's second difference is 4.3e-5 of its peak; measured 0.9e-4 and 1.1e-4
        // (the sweeps bend the pitch a little), and 0.65 with a stale sample at the ring's end.
        EXPECT_GT(largest, 0.1);
        EXPECT_LT(worst, 1e-3 * largest) << worst / largest;
    }
}

float LargestOutput(const Stereo& out)
{
    float largest = 0.0f;
    for(const std::vector<float>* side : {&out.left, &out.right})
    {
        for(float y : *side)
        {
            if(!std::isfinite(y))
                return kInf;
            largest = std::max(largest, std::fabs(y));
        }
    }
    return largest;
}

TEST(ReverbSc, StaysBoundedAtFullFeedbackOverALongRunOfNoise)
{
    auto         reverb = MakeReverb(1.0f, 20000.0f);
    const Stereo out    = Render(*reverb, 20 * 48000, Noise(20 * 48000, 13), Noise(20 * 48000, 14));
    RecordProperty("largest_output", std::to_string(LargestOutput(out)));
    EXPECT_LT(LargestOutput(out), 20.0f);
}

TEST(ReverbSc, EverySetterLimitsAnyValueAndTheOutputStaysFiniteAndBounded)
{
    struct Case
    {
        bool  feedback;  // which setter: SetFeedback, else SetLpFreq
        float value;
        float limited_to;
    };
    const float nan     = std::nanf("");
    const float most    = daisysp::ReverbSc::kMaxFeedback;
    const float highest = 0.45f * kSampleRate;
    const Case  cases[] = {
         {true, nan, 0.0f},     {true, kInf, most},   {true, -kInf, 0.0f},     {true, 1e30f, most},
         {true, -1.0f, 0.0f},   {true, 1.5f, most},   {false, nan, 20.0f},     {false, kInf, highest},
         {false, -kInf, 20.0f}, {false, 0.0f, 20.0f}, {false, -100.0f, 20.0f}, {false, 1e30f, highest},
    };
    const std::vector<float> left        = Noise(24000, 15);
    const std::vector<float> right       = Noise(24000, 16);
    const auto               render_with = [&](bool feedback, float value) {
        auto reverb = MakeReverb(0.9f, 8000.0f);
        if(feedback)
        {
            reverb->SetFeedback(value);
        }
        else
        {
            reverb->SetLpFreq(value);
        }
        return Render(*reverb, left.size(), left, right);
    };
    for(const Case& c : cases)
    {
        const Stereo got     = render_with(c.feedback, c.value);
        const Stereo limited = render_with(c.feedback, c.limited_to);
        const char*  setter  = c.feedback ? "SetFeedback " : "SetLpFreq ";
        EXPECT_EQ(got.left, limited.left) << setter << c.value;
        EXPECT_EQ(got.right, limited.right) << setter << c.value;
        EXPECT_LT(LargestOutput(got), 20.0f) << setter << c.value;
    }
}

// A burst of bad input (ten frames, as one bad block would bring) reads as silence (NaN)
// or as the input limit (infinities, huge values): the tail that follows is the one of
// that input, finite, and the reverb goes on working.
TEST(ReverbSc, ABurstOfNonFiniteInputLeavesItWorkingAndFinite)
{
    struct Case
    {
        float bad;
        float reads_as;
    };
    const float nan          = std::nanf("");
    const Case  cases[]      = {{nan, 0.0f}, {kInf, 1e4f}, {-kInf, -1e4f}, {1e30f, 1e4f}, {-3.4e38f, -1e4f}};
    std::vector<float> left  = Noise(48000, 21);
    std::vector<float> right = Noise(48000, 22);
    for(const Case& c : cases)
    {
        std::vector<float> bad_left = left, bad_right = right, read_left = left, read_right = right;
        for(size_t i = 4800; i < 4810; ++i)
        {
            bad_left[i]   = c.bad;
            bad_right[i]  = i % 2 == 0 ? c.bad : 0.25f;
            read_left[i]  = c.reads_as;
            read_right[i] = i % 2 == 0 ? c.reads_as : 0.25f;
        }
        auto         reverb   = MakeReverb(0.9f, 8000.0f);
        const Stereo got      = Render(*reverb, left.size(), bad_left, bad_right);
        auto         expected = MakeReverb(0.9f, 8000.0f);
        const Stereo read     = Render(*expected, left.size(), read_left, read_right);
        EXPECT_EQ(got.left, read.left) << c.bad;
        EXPECT_EQ(got.right, read.right) << c.bad;
        EXPECT_LT(LargestOutput(got), kInf) << c.bad;
    }
}

TEST(ReverbSc, InitLimitsTheSampleRateAndSaysSo)
{
    daisysp::ReverbSc reverb;
    for(float rate : {8000.0f, 44100.0f, 48000.0f})
        EXPECT_EQ(reverb.Init(rate), 0) << rate;
    for(float rate : {96000.0f, 0.0f, -48000.0f, kInf, std::nanf("")})
    {
        EXPECT_EQ(reverb.Init(rate), 1) << rate;
        reverb.SetFeedback(0.9f);
        reverb.SetLpFreq(8000.0f);
        float left = 0.0f, right = 0.0f, largest = 0.0f;
        for(int i = 0; i < 48000; ++i)
        {
            reverb.Process(i < 100 ? 1.0f : 0.0f, 0.0f, &left, &right);
            ASSERT_TRUE(std::isfinite(left) && std::isfinite(right)) << rate;
            largest = std::max(largest, std::fabs(left));
        }
        EXPECT_GT(largest, 0.0f) << rate;
    }
}

}  // namespace
