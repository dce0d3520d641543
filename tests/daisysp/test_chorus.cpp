#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "chorus.h"
#include "support_analysis.h"

namespace
{

using analysis::Noise;

constexpr float  kSampleRate = 48000.0f;
constexpr double kPi         = 3.14159265358979323846;
constexpr float  kInf        = std::numeric_limits<float>::infinity();

struct Stereo
{
    std::vector<float> left;
    std::vector<float> right;
};

std::unique_ptr<daisysp::Chorus> MakeChorus()
{
    auto chorus = std::make_unique<daisysp::Chorus>();
    chorus->Init(kSampleRate);
    return chorus;
}

// The engine's defaults, with the two voices panned hard apart so each can be heard alone.
void ApplyEngineDefaults(daisysp::Chorus& chorus)
{
    chorus.SetDelay(0.5f);
    chorus.SetFeedback(0.5f);
    chorus.SetLfoDepth(0.5f);
    chorus.SetLfoFreq(0.5f);
    chorus.SetPan(0.0f, 1.0f);
}

Stereo Render(daisysp::Chorus& chorus, const std::vector<float>& in)
{
    Stereo out;
    for(float x : in)
    {
        chorus.Process(x);
        out.left.push_back(chorus.GetLeft());
        out.right.push_back(chorus.GetRight());
    }
    return out;
}

std::vector<float> Sine(float freq, size_t n)
{
    std::vector<float> sine(n);
    for(size_t i = 0; i < n; ++i)
        sine[i] = 0.5f * static_cast<float>(std::sin(2.0 * kPi * freq * i / kSampleRate));
    return sine;
}

struct FrequencyPoint
{
    double time;  // seconds
    double freq;  // Hz
};

// Instantaneous frequency from the intervals between rising zero crossings.
std::vector<FrequencyPoint> TrackFrequency(const std::vector<float>& x)
{
    std::vector<FrequencyPoint> track;
    double                      last_crossing = -1.0;
    for(size_t i = 1; i < x.size(); ++i)
    {
        if(x[i - 1] < 0.0f && x[i] >= 0.0f)
        {
            const double crossing = (i - 1) + x[i - 1] / (x[i - 1] - x[i]);
            if(last_crossing >= 0.0)
            {
                track.push_back({0.5 * (crossing + last_crossing) / kSampleRate,
                                 kSampleRate / (crossing - last_crossing)});
            }
            last_crossing = crossing;
        }
    }
    return track;
}

TEST(Chorus, SweepsThePitchOfTheTwoVoicesInOppositeDirections)
{
    auto chorus = MakeChorus();
    ApplyEngineDefaults(*chorus);
    chorus->SetFeedback(0.0f);
    chorus->SetLfoFreq(1.0f);
    const Stereo                      out   = Render(*chorus, Sine(1000.0f, 48000));
    const std::vector<FrequencyPoint> left  = TrackFrequency(out.left);
    const std::vector<FrequencyPoint> right = TrackFrequency(out.right);

    // A sine sweep of the delay D0 (1 + a sin) shifts the pitch by up to 2 pi fL a D0.
    const double base_delay = (0.1 + 7.9 * 0.5) * 1e-3;
    const double expected   = 1000.0 * 2.0 * kPi * 1.0 * 0.5 * base_delay;
    const auto   extremes   = [](const std::vector<FrequencyPoint>& track) {
        FrequencyPoint lowest = track.front(), highest = track.front();
        for(const FrequencyPoint& p : track)
        {
            if(p.freq < lowest.freq)
                lowest = p;
            if(p.freq > highest.freq)
                highest = p;
        }
        return std::make_pair(lowest, highest);
    };
    const auto [left_low, left_high]   = extremes(left);
    const auto [right_low, right_high] = extremes(right);
    for(double deviation :
        {left_high.freq - 1000.0, 1000.0 - left_low.freq, right_high.freq - 1000.0, 1000.0 - right_low.freq})
    {
        EXPECT_NEAR(deviation, expected, 0.1 * expected);
    }
    // Half an LFO cycle apart: one voice is sharpest when the other is flattest.
    EXPECT_NEAR(std::fabs(left_high.time - right_low.time), 0.0, 0.02);
    EXPECT_NEAR(std::fabs(left_low.time - right_high.time), 0.0, 0.02);
    RecordProperty("pitch_deviation_hz",
                   std::to_string(left_high.freq - 1000.0) + " expected " + std::to_string(expected));
}

// With no sweep, an impulse comes out centred on the base delay: the Hermite weights
// reproduce a straight line, so the centroid of the response is the delay itself.
double ImpulseCentroidMs(float delay_value)
{
    auto chorus = MakeChorus();
    chorus->SetLfoDepth(0.0f);
    chorus->SetDelay(delay_value);
    // A new delay is reached along a short ramp (no click); let it settle first.
    constexpr size_t   kSettle = 64;
    std::vector<float> impulse(kSettle + 600, 0.0f);
    impulse[kSettle] = 1.0f;
    const Stereo out = Render(*chorus, impulse);
    double       sum = 0.0, moment = 0.0;
    for(size_t n = kSettle; n < out.left.size(); ++n)
    {
        sum += out.left[n];
        moment += (n - kSettle) * out.left[n];
    }
    return moment / sum / kSampleRate * 1000.0;
}

TEST(Chorus, SetDelayMapsZeroToOneOntoAPointOneToEightMilliseconds)
{
    struct Case
    {
        float  value;
        double ms;
    };
    const Case cases[] = {{0.0f, 0.1},  {0.25f, 2.075}, {0.5f, 4.05},         {1.0f, 8.0},
                          {-3.0f, 0.1}, {7.0f, 8.0},    {std::nanf(""), 0.1}, {kInf, 8.0}};
    for(const Case& c : cases)
        EXPECT_NEAR(ImpulseCentroidMs(c.value), c.ms, 1e-3) << "value " << c.value;
}

using Setter = std::function<void(daisysp::Chorus&, float)>;

struct NamedSetter
{
    const char* name;
    Setter      single;
    Setter      pair;
};

const std::vector<NamedSetter>& Setters()
{
    static const std::vector<NamedSetter> setters = {
        {"SetPan", [](daisysp::Chorus& c, float v) { c.SetPan(v); },
         [](daisysp::Chorus& c, float v) { c.SetPan(v, v); }},
        {"SetLfoDepth", [](daisysp::Chorus& c, float v) { c.SetLfoDepth(v); },
         [](daisysp::Chorus& c, float v) { c.SetLfoDepth(v, v); }},
        {"SetLfoFreq", [](daisysp::Chorus& c, float v) { c.SetLfoFreq(v); },
         [](daisysp::Chorus& c, float v) { c.SetLfoFreq(v, v); }},
        {"SetDelay", [](daisysp::Chorus& c, float v) { c.SetDelay(v); },
         [](daisysp::Chorus& c, float v) { c.SetDelay(v, v); }},
        {"SetFeedback", [](daisysp::Chorus& c, float v) { c.SetFeedback(v); },
         [](daisysp::Chorus& c, float v) { c.SetFeedback(v, v); }},
    };
    return setters;
}

Stereo RunWith(const Setter& setter, float value, const std::vector<float>& in)
{
    auto chorus = MakeChorus();
    ApplyEngineDefaults(*chorus);
    setter(*chorus, value);
    return Render(*chorus, in);
}

TEST(Chorus, TheSingleValueSettersSetBothVoicesAlike)
{
    const std::vector<float> noise = Noise(9600);
    for(const NamedSetter& setter : Setters())
    {
        for(float value : {0.2f, 0.7f})
        {
            const Stereo single = RunWith(setter.single, value, noise);
            const Stereo pair   = RunWith(setter.pair, value, noise);
            EXPECT_EQ(single.left, pair.left) << setter.name << " " << value;
            EXPECT_EQ(single.right, pair.right) << setter.name << " " << value;
        }
    }
}

TEST(Chorus, EverySetterLimitsAnyValueAndTheOutputStaysFiniteAndBounded)
{
    struct Case
    {
        const char* setter;
        float       value;
        float       limited_to;
    };
    const float nan     = std::nanf("");
    const Case  cases[] = {
         {"SetPan", -1.0f, 0.0f},      {"SetPan", 3.0f, 1.0f},        {"SetPan", nan, 0.0f},
         {"SetPan", -kInf, 0.0f},      {"SetLfoDepth", 5.0f, 0.93f},  {"SetLfoDepth", -1.0f, 0.0f},
         {"SetLfoDepth", nan, 0.0f},   {"SetLfoDepth", kInf, 0.93f},  {"SetLfoFreq", 1e30f, 20.0f},
         {"SetLfoFreq", kInf, 20.0f},  {"SetLfoFreq", -5.0f, 0.0f},   {"SetLfoFreq", nan, 0.0f},
         {"SetDelay", -1e30f, 0.0f},   {"SetDelay", 1e30f, 1.0f},     {"SetDelay", nan, 0.0f},
         {"SetFeedback", 1.0f, 0.95f}, {"SetFeedback", 1e30f, 0.95f}, {"SetFeedback", -kInf, -0.95f},
         {"SetFeedback", nan, -0.95f},
    };
    const std::vector<float> noise = Noise(24000, 7);
    for(const Case& c : cases)
    {
        for(const NamedSetter& setter : Setters())
        {
            if(std::string(setter.name) != c.setter)
                continue;
            for(const Setter& form : {setter.single, setter.pair})
            {
                const Stereo got     = RunWith(form, c.value, noise);
                const Stereo limited = RunWith(form, c.limited_to, noise);
                EXPECT_EQ(got.left, limited.left) << c.setter << " " << c.value;
                EXPECT_EQ(got.right, limited.right) << c.setter << " " << c.value;
                for(const std::vector<float>* side : {&got.left, &got.right})
                {
                    for(float y : *side)
                    {
                        ASSERT_TRUE(std::isfinite(y)) << c.setter << " " << c.value;
                        ASSERT_LT(std::fabs(y), 30.0f) << c.setter << " " << c.value;
                    }
                }
            }
        }
    }
}

// A burst of bad input (ten samples) reads as silence (NaN) or as the input limit
// (infinities, huge values): the chorus goes on as it would have with that input.
TEST(Chorus, ABurstOfNonFiniteInputLeavesItWorkingAndFinite)
{
    struct Case
    {
        float bad;
        float reads_as;
    };
    const Case cases[] = {{std::nanf(""), 0.0f}, {kInf, 1e4f}, {-kInf, -1e4f}, {1e30f, 1e4f}};
    for(const Case& c : cases)
    {
        std::vector<float> bad = Noise(24000, 8), read = bad;
        for(size_t i = 2400; i < 2410; ++i)
        {
            bad[i]  = c.bad;
            read[i] = c.reads_as;
        }
        auto chorus = MakeChorus();
        ApplyEngineDefaults(*chorus);
        chorus->SetFeedback(0.9f);
        const Stereo got       = Render(*chorus, bad);
        auto         reference = MakeChorus();
        ApplyEngineDefaults(*reference);
        reference->SetFeedback(0.9f);
        const Stereo expected = Render(*reference, read);
        EXPECT_EQ(got.left, expected.left) << c.bad;
        EXPECT_EQ(got.right, expected.right) << c.bad;
        for(float y : got.left)
            ASSERT_TRUE(std::isfinite(y)) << c.bad;
    }
}

TEST(Chorus, AFeedbackTailDiesToExactSilence)
{
    auto chorus = MakeChorus();
    chorus->SetDelay(1.0f);
    chorus->SetLfoDepth(0.93f);
    chorus->SetLfoFreq(3.0f);
    chorus->SetFeedback(0.95f, -0.95f);
    std::vector<float> in = Noise(4800, 3);
    in.resize(in.size() + 12 * 48000, 0.0f);
    Render(*chorus, in);
    const Stereo tail = Render(*chorus, std::vector<float>(24000, 0.0f));
    for(size_t n = 0; n < tail.left.size(); ++n)
    {
        ASSERT_EQ(tail.left[n], 0.0f) << n;
        ASSERT_EQ(tail.right[n], 0.0f) << n;
    }
}

}  // namespace
