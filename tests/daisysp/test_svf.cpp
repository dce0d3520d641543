#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <limits>
#include <vector>

#include "support_analysis.h"
#include "svf.h"

namespace
{

using daisysp::Svf;

constexpr float  kSampleRate = 48000.0f;
constexpr double kPi         = 3.14159265358979323846;
constexpr float  kNan        = std::numeric_limits<float>::quiet_NaN();
constexpr float  kInf        = std::numeric_limits<float>::infinity();

enum class Output
{
    kLow,
    kHigh,
    kBand,
    kNotch,
    kPeak
};

float Read(const Svf& svf, Output output)
{
    switch(output)
    {
        case Output::kLow: return svf.Low();
        case Output::kHigh: return svf.High();
        case Output::kBand: return svf.Band();
        case Output::kNotch: return svf.Notch();
        case Output::kPeak: return svf.Peak();
    }
    return 0.0f;
}

Svf MakeFilter(float cutoff, float res)
{
    Svf svf;
    svf.Init(kSampleRate);
    svf.SetDrive(0.0f);
    svf.SetFreq(cutoff);
    svf.SetRes(res);
    return svf;
}

// Gain in dB of one output at one frequency: a sine through the filter, measured on the
// steady state after the response to its start has died away.
double GainDb(Svf svf, Output output, double freq)
{
    constexpr int      kSettle  = 9600;
    constexpr int      kMeasure = 16384;
    std::vector<float> in(kMeasure);
    std::vector<float> out(kMeasure);
    for(int n = 0; n < kSettle + kMeasure; ++n)
    {
        const float x = static_cast<float>(std::sin(2.0 * kPi * freq * n / kSampleRate));
        svf.Process(x);
        if(n >= kSettle)
        {
            in[n - kSettle]  = x;
            out[n - kSettle] = Read(svf, output);
        }
    }
    return analysis::AmplitudeDb(analysis::ToneAmplitude(out, freq, kSampleRate)
                                 / analysis::ToneAmplitude(in, freq, kSampleRate));
}

// The ideal analog low-pass 1 / (s^2 + d s + 1) at `ratio` times its cutoff.
double IdealLowPassDb(double damp, double ratio)
{
    const std::complex<double> s(0.0, ratio);
    return analysis::AmplitudeDb(std::abs(1.0 / (s * s + damp * s + 1.0)));
}

// The damping the filter aims at for a resonance: 2 (1 - res^(1/4)), at least 0.02.
double DampOf(double res)
{
    return std::max(0.02, 2.0 * (1.0 - std::pow(res, 0.25)));
}

// The usual double-sampled filter is right at 1 kHz but 1.6 dB low at a 10 kHz cutoff,
// and the bilinear transform, exact at the cutoff, is 1.7 to 2.7 dB low an octave above
// a 5 kHz one. Measured here: within 0.001 dB at the cutoff and 0.34 dB an octave above
// (worst at 5 kHz).
TEST(Svf, LowPassFollowsTheIdealSecondOrderResponseAtAndAboveTheCutoff)
{
    for(float res : {0.0f, 0.2f, 0.5f, 0.8f})
    {
        for(float cutoff : {200.0f, 1000.0f, 3000.0f, 5000.0f, 8000.0f, 10000.0f})
        {
            const Svf    svf  = MakeFilter(cutoff, res);
            const double damp = DampOf(res);
            EXPECT_NEAR(GainDb(svf, Output::kLow, cutoff), IdealLowPassDb(damp, 1.0), 1.0)
                << "res " << res << " at the cutoff " << cutoff;
            if(cutoff <= 5000.0f)
            {
                EXPECT_NEAR(GainDb(svf, Output::kLow, 2.0 * cutoff), IdealLowPassDb(damp, 2.0), 1.0)
                    << "res " << res << " an octave above the cutoff " << cutoff;
            }
        }
    }
}

// At its cutoff the analog prototype's low-, high- and band-pass all have the gain
// 1 / damping. The double-sampled filter this one replaced was off by up to +2.30 dB
// (band-pass) and -3.28 dB (high-pass) at 10 kHz, +2.84 dB (band-pass) at 16 kHz.
// Measured here: within 0.001 dB up to 10 kHz, 0.06 dB at 16 kHz (resonance 0.9).
TEST(Svf, EveryOutputHasTheIdealGainAtTheCutoff)
{
    struct Case
    {
        Output output;
        float  res;
    };
    const std::vector<Case> cases = {
        {Output::kLow, 0.0f},  {Output::kLow, 0.5f},  {Output::kLow, 0.9f},
        {Output::kHigh, 0.0f}, {Output::kHigh, 0.5f}, {Output::kHigh, 0.9f},
        {Output::kBand, 0.0f}, {Output::kBand, 0.5f}, {Output::kBand, 0.9f},
    };
    for(const Case& c : cases)
    {
        for(float cutoff : {200.0f, 1000.0f, 3000.0f, 5000.0f, 8000.0f, 10000.0f, 16000.0f})
        {
            const double ideal = IdealLowPassDb(DampOf(c.res), 1.0);
            const double gain  = GainDb(MakeFilter(cutoff, c.res), c.output, cutoff);
            EXPECT_NEAR(gain, ideal, 0.5)
                << static_cast<int>(c.output) << " res " << c.res << " cutoff " << cutoff;
        }
    }
}

TEST(Svf, EachOutputHasItsResponse)
{
    struct Case
    {
        Output output;
        double ratio;  // of the test frequency to the cutoff
        double min_db;
        double max_db;
    };
    // Resonance 0.5: damping 0.318, Q 3.1 (+10 dB).
    const std::vector<Case> cases = {
        {Output::kLow, 0.05, -0.1, 0.1},     {Output::kLow, 1.0, 9.0, 11.0},
        {Output::kLow, 8.0, -37.0, -35.0},   {Output::kHigh, 0.125, -37.0, -35.0},
        {Output::kHigh, 1.0, 9.0, 11.0},     {Output::kHigh, 20.0, -0.1, 0.1},
        {Output::kBand, 1.0, 9.0, 11.0},     {Output::kBand, 0.05, -27.0, -24.0},
        {Output::kBand, 20.0, -27.0, -22.0}, {Output::kNotch, 1.0, -400.0, -30.0},
        {Output::kNotch, 0.05, -0.1, 0.1},   {Output::kNotch, 20.0, -0.1, 0.1},
        {Output::kPeak, 0.05, -0.1, 0.1},    {Output::kPeak, 20.0, -0.1, 0.1},
        {Output::kPeak, 1.0, 15.0, 17.0},
    };
    constexpr float kCutoff = 1000.0f;
    for(const Case& c : cases)
    {
        const double gain = GainDb(MakeFilter(kCutoff, 0.5f), c.output, c.ratio * kCutoff);
        EXPECT_GE(gain, c.min_db) << static_cast<int>(c.output) << " at " << c.ratio;
        EXPECT_LE(gain, c.max_db) << static_cast<int>(c.output) << " at " << c.ratio;
    }
}

// Without drive the filter takes its linear path; with a drive too small to saturate
// anything it takes the driven one. Both must be the same filter, apart from rounding.
TEST(Svf, ADriveTooSmallToSaturateLeavesTheLinearFilter)
{
    for(float cutoff : {30.0f, 1000.0f, 9000.0f, 16000.0f})
    {
        for(float res : {0.0f, 0.6f, 1.0f})
        {
            Svf linear = MakeFilter(cutoff, res);
            Svf driven = MakeFilter(cutoff, res);
            driven.SetDrive(1e-20f);
            uint32_t seed  = 1;
            double   worst = 0.0;
            for(int n = 0; n < 4800; ++n)
            {
                seed          = seed * 1664525u + 1013904223u;
                const float x = static_cast<float>(seed >> 8) / 8388608.0f - 1.0f;
                linear.Process(x);
                driven.Process(x);
                for(Output output : {Output::kLow, Output::kHigh, Output::kBand})
                {
                    worst = std::max(
                        worst, static_cast<double>(std::fabs(Read(linear, output) - Read(driven, output))));
                }
            }
            EXPECT_LT(worst, 2e-4) << "cutoff " << cutoff << " res " << res;
        }
    }
}

// The drive's cubic damps the band state: a resonance driven hard loses its peak, a quiet
// signal passes almost as without drive. Gain of the band-pass at a 1 kHz cutoff,
// resonance 0.9, driven against undriven (measured: -0.59, -6.1, -17.9 and -33.1 dB
// for the cases below; the double-sampled filter this one replaced: -0.60, -6.1, -17.8
// and -32.6 dB).
TEST(Svf, TheDriveTamesALoudResonanceAndSparesAQuietSignal)
{
    struct Case
    {
        float  amplitude;
        float  drive;
        double min_db;
        double max_db;
    };
    const std::vector<Case> cases = {
        {0.001f, 1.0f, -1.0, 0.0},
        {0.01f, 0.5f, -9.0, -3.0},
        {0.1f, 0.5f, -24.0, -12.0},
        {1.0f, 1.0f, -40.0, -25.0},
    };
    constexpr float kCutoff = 1000.0f;
    for(const Case& c : cases)
    {
        Svf                linear = MakeFilter(kCutoff, 0.9f);
        Svf                driven = MakeFilter(kCutoff, 0.9f);
        std::vector<float> linear_out;
        std::vector<float> driven_out;
        driven.SetDrive(c.drive);
        for(int n = 0; n < 9600 + 16384; ++n)
        {
            const float x = c.amplitude * static_cast<float>(std::sin(2.0 * kPi * kCutoff * n / kSampleRate));
            linear.Process(x);
            driven.Process(x);
            if(n >= 9600)
            {
                linear_out.push_back(linear.Band());
                driven_out.push_back(driven.Band());
            }
        }
        const double change =
            analysis::AmplitudeDb(analysis::ToneAmplitude(driven_out, kCutoff, kSampleRate)
                                  / analysis::ToneAmplitude(linear_out, kCutoff, kSampleRate));
        EXPECT_GE(change, c.min_db) << "amplitude " << c.amplitude << " drive " << c.drive;
        EXPECT_LE(change, c.max_db) << "amplitude " << c.amplitude << " drive " << c.drive;
    }
}

// A full-scale square is rich at every frequency, so it excites whatever resonates.
float SquareAt(int n, int period)
{
    return (n / period) % 2 == 0 ? 1.0f : -1.0f;
}

bool AllOutputsBounded(const Svf& svf, float limit)
{
    for(Output output : {Output::kLow, Output::kHigh, Output::kBand, Output::kNotch, Output::kPeak})
    {
        const float y = Read(svf, output);
        if(!std::isfinite(y) || std::fabs(y) > limit)
            return false;
    }
    return true;
}

// At resonance 1 (Q 50) a square at the cutoff drives the low, high and band outputs to
// Q x 4 / pi, about 64, and the peak output (low minus high) to twice that; nothing may
// grow beyond.
constexpr float kResonantBound = 160.0f;

TEST(Svf, StaysBoundedAtEveryCutoffAndResonance)
{
    for(float res : {0.0f, 0.5f, 0.9f, 0.99f, 1.0f})
    {
        for(float cutoff : {1.0f, 20.0f, 200.0f, 2000.0f, 8000.0f, 12000.0f, 15000.0f, 15999.0f, 16000.0f})
        {
            Svf svf = MakeFilter(cutoff, res);
            // Square periods near the cutoff's, and one at the highest rate.
            const int period  = std::max(1, static_cast<int>(kSampleRate / (2.0f * cutoff)));
            bool      bounded = true;
            for(int n = 0; n < 24000 && bounded; ++n)
            {
                svf.Process(SquareAt(n, n < 12000 ? period : 1));
                bounded = AllOutputsBounded(svf, kResonantBound);
            }
            EXPECT_TRUE(bounded) << "cutoff " << cutoff << " res " << res;
        }
    }
}

TEST(Svf, StaysBoundedWithTheCutoffChangedEverySample)
{
    uint32_t seed   = 12345;
    auto     random = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / 16777216.0f;
    };
    for(float res : {0.0f, 0.7f, 1.0f})
    {
        Svf  svf     = MakeFilter(1000.0f, res);
        bool bounded = true;
        for(int n = 0; n < 48000 && bounded; ++n)
        {
            // A fast exponential sweep over the whole range, then cutoffs jumping at random.
            const float sweep = 20.0f * std::pow(2.0f, 10.0f * (0.5f + 0.5f * std::sin(n * 0.01f)));
            svf.SetFreq(n < 24000 ? sweep : 16000.0f * random());
            svf.Process(SquareAt(n, 7) * 0.5f + random() - 0.5f);
            bounded = AllOutputsBounded(svf, kResonantBound);
        }
        EXPECT_TRUE(bounded) << "res " << res;
    }
}

TEST(Svf, SilenceEndsTheStateAtExactZeroWithoutDenormals)
{
    Svf svf = MakeFilter(500.0f, 0.9f);
    for(int n = 0; n < 4800; ++n)
        svf.Process(SquareAt(n, 48));
    bool denormal = false;
    for(int n = 0; n < 96000; ++n)
    {
        svf.Process(0.0f);
        for(Output output : {Output::kLow, Output::kHigh, Output::kBand})
        {
            denormal = denormal || std::fpclassify(Read(svf, output)) == FP_SUBNORMAL;
        }
    }
    EXPECT_FALSE(denormal);
    EXPECT_EQ(svf.Low(), 0.0f);
    EXPECT_EQ(svf.Band(), 0.0f);
    EXPECT_EQ(svf.High(), 0.0f);
}

TEST(Svf, AnySetterInputKeepsTheOutputsFiniteAndBounded)
{
    const std::vector<float> hostile = {kNan,
                                        kInf,
                                        -kInf,
                                        -1e30f,
                                        1e30f,
                                        -5.0f,
                                        0.0f,
                                        1e-42f,
                                        0.5f,
                                        1.0f,
                                        60.0f * std::pow(2.0f, 33.0f),
                                        23999.9f,
                                        24000.0f,
                                        47999.0f};
    for(float value : hostile)
    {
        for(int setter = 0; setter < 3; ++setter)
        {
            Svf svf = MakeFilter(1000.0f, 0.5f);
            svf.SetDrive(0.5f);
            if(setter == 0)
                svf.SetFreq(value);
            if(setter == 1)
                svf.SetRes(value);
            if(setter == 2)
                svf.SetDrive(value);
            bool bounded = true;
            for(int n = 0; n < 9600 && bounded; ++n)
            {
                // A loud input: the drive's cubic must not run away with it.
                svf.Process(8.0f * SquareAt(n, 24));
                bounded = AllOutputsBounded(svf, 8.0f * kResonantBound);
            }
            EXPECT_TRUE(bounded) << "setter " << setter << " value " << value;
        }
    }
}

// A non-finite sample reaching the filter shows in the outputs of that sample only; the
// states start again from silence, so the filter does not keep answering NaN for ever.
TEST(Svf, ANonFiniteInputSampleOnlyAffectsItsOwnOutputs)
{
    struct Case
    {
        float bad;
        float drive;
        float res;
    };
    const std::vector<Case> cases = {{kNan, 0.0f, 0.0f}, {kNan, 0.0f, 1.0f}, {kInf, 0.0f, 0.5f},
                                     {-kInf, 0.0f, 0.9f}, {kNan, 0.5f, 0.5f}, {kInf, 1.0f, 1.0f}};
    for(const Case& c : cases)
    {
        Svf svf = MakeFilter(2000.0f, c.res);
        svf.SetDrive(c.drive);
        int non_finite = 0;
        for(int n = 0; n < 4800; ++n)
        {
            svf.Process(n == 1000 ? c.bad : 0.5f * SquareAt(n, 30));
            for(Output output : {Output::kLow, Output::kHigh, Output::kBand, Output::kNotch, Output::kPeak})
                non_finite += n != 1000 && !std::isfinite(Read(svf, output));
        }
        EXPECT_EQ(non_finite, 0) << "input " << c.bad << " drive " << c.drive << " res " << c.res;
        EXPECT_TRUE(AllOutputsBounded(svf, kResonantBound)) << c.bad;
    }
}

// The setters only store; the coefficients follow at the next sample. However often and
// in whichever order they run between two samples, the last values count, and a change
// shows in the very next sample.
TEST(Svf, TheLastSetValuesCountFromTheNextSample)
{
    Svf fixed    = MakeFilter(300.0f, 0.2f);
    Svf reset    = MakeFilter(300.0f, 0.2f);
    Svf switched = MakeFilter(300.0f, 0.2f);
    for(int n = 0; n < 9600; ++n)
    {
        if(n == 4800)
        {
            fixed.SetFreq(3000.0f);
            fixed.SetRes(0.8f);
        }
        // The engine's order, cutoff then resonance, with decoys set first.
        reset.SetRes(0.0f);
        reset.SetFreq(n < 4800 ? 300.0f : 3000.0f);
        reset.SetFreq(15000.0f);
        reset.SetRes(n < 4800 ? 0.2f : 0.8f);
        reset.SetFreq(n < 4800 ? 300.0f : 3000.0f);
        if(n == 4800)
        {
            switched.SetRes(0.8f);
            switched.SetFreq(3000.0f);
        }
        const float x = SquareAt(n, 41);
        fixed.Process(x);
        reset.Process(x);
        switched.Process(x);
        for(Output output : {Output::kLow, Output::kHigh, Output::kBand})
        {
            ASSERT_EQ(Read(reset, output), Read(fixed, output)) << n;
            ASSERT_EQ(Read(switched, output), Read(fixed, output)) << n;
        }
    }
}

// Filters share a record of the last coefficients computed, so that the second filter
// of a stereo pair set alike copies the first's. Whatever the filters' settings and
// however their calls interleave (a Process between another filter's setters, or
// between a filter's own, as an interrupt can fall), each must sound exactly as a filter
// that never finds its inputs in the record and computes every update itself.
struct Call
{
    enum class Kind
    {
        kInit,
        kFreq,
        kRes,
        kDrive,
        kProcess
    };
    Kind  kind;
    float value;  // the sample rate, setting or input sample
};
using Script = std::vector<Call>;

class SharedCoefficients : public testing::Test
{
  protected:
    uint32_t Next()
    {
        seed_ = seed_ * 1664525u + 1013904223u;
        return seed_ >> 8;
    }
    float Noise() { return static_cast<float>(Next()) / 8388608.0f - 1.0f; }
    template <size_t N>
    float Pick(const float (&values)[N])
    {
        return values[Next() % N];
    }

    // Setters called at random before each sample, from few values, so that filters
    // often meet on the same inputs, and sometimes twice before one sample.
    Script RandomSettings(int samples)
    {
        static constexpr float kCutoffs[] = {200.0f, 1000.0f, 5000.0f, kNan};
        static constexpr float kRes[]     = {0.0f, 0.5f, 0.9f, kNan};
        Script                 script     = {{Call::Kind::kInit, kSampleRate}};
        for(int n = 0; n < samples; ++n)
        {
            for(int i = 0; i < 3; ++i)
            {
                const uint32_t what = Next() % 4;
                if(what == 1)
                    script.push_back({Call::Kind::kFreq, Pick(kCutoffs)});
                if(what == 2)
                    script.push_back({Call::Kind::kRes, Pick(kRes)});
            }
            script.push_back({Call::Kind::kProcess, 0.0f});
        }
        return script;
    }

    Script WithNoise(Script script)
    {
        for(Call& call : script)
            call.value = call.kind == Call::Kind::kProcess ? Noise() : call.value;
        return script;
    }

    static void Run(Svf& svf, const Call& call, std::vector<float>& outputs)
    {
        switch(call.kind)
        {
            case Call::Kind::kInit: svf.Init(call.value); break;
            case Call::Kind::kFreq: svf.SetFreq(call.value); break;
            case Call::Kind::kRes: svf.SetRes(call.value); break;
            case Call::Kind::kDrive: svf.SetDrive(call.value); break;
            case Call::Kind::kProcess:
                svf.Process(call.value);
                for(Output output : {Output::kLow, Output::kHigh, Output::kBand, Output::kNotch, Output::kPeak})
                    outputs.push_back(Read(svf, output));
                break;
        }
    }

    // Before each of the script's samples a decoy, its cutoff moved each time, leaves
    // its own inputs in the record.
    static std::vector<float> RunAlone(const Script& script)
    {
        Svf                svf;
        Svf                decoy = MakeFilter(1234.0f, 0.3f);
        std::vector<float> outputs;
        std::vector<float> ignored;
        bool               toggle = false;
        for(const Call& call : script)
        {
            if(call.kind == Call::Kind::kProcess)
            {
                toggle = !toggle;
                decoy.SetFreq(toggle ? 1234.0f : 1235.0f);
                Run(decoy, {Call::Kind::kProcess, 0.0f}, ignored);
            }
            Run(svf, call, outputs);
        }
        return outputs;
    }

    // The scripts' calls in a random interleaving, each script's in its own order.
    std::vector<std::vector<float>> RunInterleaved(const std::vector<Script>& scripts)
    {
        std::vector<Svf>                filters(scripts.size());
        std::vector<size_t>             next(scripts.size(), 0);
        std::vector<std::vector<float>> outputs(scripts.size());
        size_t                          left = 0;
        for(const Script& script : scripts)
            left += script.size();
        for(; left > 0; --left)
        {
            size_t i = Next() % scripts.size();
            while(next[i] == scripts[i].size())
                i = (i + 1) % scripts.size();
            Run(filters[i], scripts[i][next[i]++], outputs[i]);
        }
        return outputs;
    }

    void ExpectSameAsAlone(const std::vector<Script>& scripts)
    {
        const std::vector<std::vector<float>> together = RunInterleaved(scripts);
        for(size_t i = 0; i < scripts.size(); ++i)
        {
            const std::vector<float> alone = RunAlone(scripts[i]);
            ASSERT_EQ(together[i].size(), alone.size());
            for(size_t k = 0; k < alone.size(); ++k)
            {
                // Bit for bit: a NaN setting reads as a limit, so no output is NaN.
                ASSERT_EQ(together[i][k], alone[k]) << "filter " << i << " output " << k % 5 << " sample " << k / 5;
            }
        }
    }

    uint32_t seed_ = 7;
};

TEST_F(SharedCoefficients, FiltersSharingTheRecordSoundAsFiltersThatNeverDo)
{
    constexpr int kSamples = 4000;
    // A stereo pair given the same settings, as the engine's filters are.
    const Script pair = RandomSettings(kSamples);
    // One re-initialised at other sample rates half-way, meeting the others' cutoffs
    // and resonances at a rate that gives them other coefficients.
    Script rates = RandomSettings(kSamples);
    rates.insert(rates.begin() + static_cast<long>(rates.size() / 3), {Call::Kind::kInit, 96000.0f});
    rates.insert(rates.begin() + static_cast<long>(2 * rates.size() / 3), {Call::Kind::kInit, 44100.0f});
    // One driven, whose samples take the saturating path.
    Script driven = RandomSettings(kSamples);
    driven.insert(driven.begin() + 1, {Call::Kind::kDrive, 0.3f});
    ExpectSameAsAlone({WithNoise(pair), WithNoise(pair), WithNoise(rates), WithNoise(driven),
                       WithNoise(RandomSettings(kSamples))});
}

}  // namespace

