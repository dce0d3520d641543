#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "overdrive.h"
#include "support_analysis.h"

namespace
{

constexpr float  kSampleRate = 48000.0f;
constexpr double kPi         = 3.14159265358979323846;
// The loudness reference: a 1 kHz sine at -6 dBFS, 480 whole periods.
constexpr float kReferenceAmplitude = 0.5f;
constexpr float kReferenceFreq      = 1000.0f;
constexpr int   kReferenceSamples   = 480 * 48;

std::vector<float> ReferenceSine()
{
    std::vector<float> sine(kReferenceSamples);
    for(int n = 0; n < kReferenceSamples; ++n)
    {
        sine[n] =
            kReferenceAmplitude * static_cast<float>(std::sin(2.0 * kPi * kReferenceFreq * n / kSampleRate));
    }
    return sine;
}

std::vector<float> Drive(daisysp::Overdrive overdrive, const std::vector<float>& in)
{
    std::vector<float> out;
    out.reserve(in.size());
    for(float x : in)
        out.push_back(overdrive.Process(x));
    return out;
}

double RmsDb(const std::vector<float>& x)
{
    return analysis::AmplitudeDb(analysis::Rms(x));
}

double HarmonicDb(const std::vector<float>& x, int harmonic)
{
    return analysis::AmplitudeDb(analysis::ToneAmplitude(x, harmonic * kReferenceFreq, kSampleRate));
}

daisysp::Overdrive MakeOverdrive(float drive, int channels = 2)
{
    daisysp::Overdrive overdrive;
    overdrive.Init(channels);
    overdrive.SetDrive(drive);
    return overdrive;
}

std::vector<float> Sine(double freq, double amplitude, size_t n)
{
    std::vector<float> sine(n);
    for(size_t i = 0; i < n; ++i)
        sine[i] =
            static_cast<float>(amplitude * std::sin(2.0 * kPi * freq * static_cast<double>(i) / kSampleRate));
    return sine;
}

// The output of a mono instance once its filters have settled: the first `settle`
// samples are left out.
std::vector<float> SettledOutput(float drive, const std::vector<float>& in, size_t settle)
{
    const std::vector<float> out = Drive(MakeOverdrive(drive, 1), in);
    return std::vector<float>(out.begin() + static_cast<long>(settle), out.end());
}

TEST(Overdrive, KeepsTheLoudnessOfAMinus6DbfsSineWithinAQuarterDbOverTheDriveRange)
{
    const std::vector<float> sine         = ReferenceSine();
    const double             reference_db = RmsDb(sine);
    double                   lowest = 1e9, highest = -1e9;
    // Steps that fall between the post-gain table's points as well as on them.
    for(int step = 0; step <= 100; ++step)
    {
        const double level = RmsDb(Drive(MakeOverdrive(step / 100.0f), sine)) - reference_db;
        lowest             = std::min(lowest, level);
        highest            = std::max(highest, level);
    }
    EXPECT_GT(lowest, -0.25);
    EXPECT_LT(highest, 0.25);
    RecordProperty("loudness_range_db", std::to_string(lowest) + " .. " + std::to_string(highest));
}

TEST(Overdrive, MoreDriveTurnsTheSineTowardsASquare)
{
    const std::vector<float> sine                    = ReferenceSine();
    const auto               third_below_fundamental = [&](float drive) {
        const std::vector<float> out = Drive(MakeOverdrive(drive), sine);
        return HarmonicDb(out, 3) - HarmonicDb(out, 1);
    };
    const double clean  = third_below_fundamental(0.0f);
    const double medium = third_below_fundamental(0.5f);
    const double full   = third_below_fundamental(1.0f);
    RecordProperty("third_harmonic_dbc",
                   std::to_string(clean) + " / " + std::to_string(medium) + " / " + std::to_string(full));
    EXPECT_LT(clean, -35.0);
    EXPECT_GT(medium, clean + 10.0);
    EXPECT_GT(full, medium);
    // A square wave's third harmonic is at -9.5 dBc.
    EXPECT_GT(full, -12.0);
}

struct DriveCase
{
    float drive;
    float limited_to;
};

TEST(Overdrive, SetDriveLimitsAnyValueToZeroToOneAndTheOutputStaysBounded)
{
    constexpr float kInf    = std::numeric_limits<float>::infinity();
    const DriveCase cases[] = {
        {-1.0f, 0.0f}, {-kInf, 0.0f}, {std::nanf(""), 0.0f}, {0.25f, 0.25f},
        {1.0f, 1.0f},  {1.5f, 1.0f},  {1e30f, 1.0f},         {kInf, 1.0f},
    };
    const float inputs[] = {0.0f, 0.3f, -0.7f, 1.0f, -1.0f, 3.0f, -1e6f, 1e30f, kInf, -kInf};
    for(const DriveCase& c : cases)
    {
        daisysp::Overdrive overdrive = MakeOverdrive(c.drive);
        EXPECT_EQ(overdrive.GetDrive(), c.limited_to) << "drive " << c.drive;
        daisysp::Overdrive expected = MakeOverdrive(c.limited_to);
        for(float x : inputs)
        {
            const float y = overdrive.Process(x);
            EXPECT_TRUE(std::isfinite(y)) << "drive " << c.drive << " input " << x;
            EXPECT_LE(std::fabs(y), 1.1f) << "drive " << c.drive << " input " << x;
            EXPECT_EQ(y, expected.Process(x)) << "drive " << c.drive << " input " << x;
        }
    }
}

// A 5 kHz sine at -6 dBFS: its harmonics above the third lie beyond the Nyquist frequency,
// so every other component of the output is an alias folded back from them.
struct AliasCase
{
    float  drive;
    double at_most_dbc;
};

TEST(Overdrive, AliasesOfAFiveKilohertzSineStayFarBelowTheTone)
{
    // A plain sampled curve gives -31.5 dBc at drive 0.3 and -14 dBc from drive 0.6 on;
    // the goal is -60 dBc at drive 0.3 and -40 dBc at 0.6 and 0.9. Measured here: -90.5,
    // -77.1, -61.7, -57.8, -43.3 and -41.3 dBc.
    const AliasCase          cases[]  = {{0.0f, -88.0}, {0.3f, -75.0}, {0.5f, -60.0},
                                         {0.6f, -56.0}, {0.9f, -41.5}, {1.0f, -40.0}};
    constexpr size_t         kFftSize = 65536;
    constexpr size_t         kSettle  = 4096;
    const std::vector<float> sine     = Sine(5000.0, 0.5, kFftSize + kSettle);
    std::string              figures;
    for(const AliasCase& c : cases)
    {
        const analysis::Alias alias =
            analysis::StrongestAlias(SettledOutput(c.drive, sine, kSettle), kSampleRate, 5000.0);
        EXPECT_LE(alias.level_dbc, c.at_most_dbc)
            << "drive " << c.drive << " at " << alias.frequency << " Hz";
        figures += std::to_string(c.drive) + ": " + std::to_string(alias.level_dbc) + " dBc; ";
    }
    RecordProperty("strongest_alias_dbc", figures);
}

double QuietGainDb(double freq)
{
    constexpr double         kLevel = 0.01;
    const std::vector<float> out    = SettledOutput(0.0f, Sine(freq, kLevel, 48000 + 4096), 4096);
    return analysis::AmplitudeDb(analysis::ToneAmplitude(out, freq, kSampleRate) / kLevel);
}

// At drive 0 a quiet signal passes at about unit gain (the post-gain holds the loudness
// of a -6 dBFS sine, which the curve has softened a little, so quiet signals come out
// that much louder), with the top end nearly whole: the anti-aliasing kernel after the
// curve and the interpolator take some of the top octave (6.7 dB at 20 kHz), which the
// pre-emphasis gives back but for 1.2 dB at 20 kHz. Measured: 0.00, 0.01, 0.03, -0.04
// and -1.23 dB.
TEST(Overdrive, AQuietSignalKeepsItsTopEndAtDriveZero)
{
    struct Case
    {
        double freq;
        double within_db;
    };
    const Case   cases[] = {{100.0, 0.05}, {5000.0, 0.1}, {10000.0, 0.5}, {15000.0, 1.0}, {20000.0, 1.8}};
    const double unit_db = QuietGainDb(1000.0);
    EXPECT_LT(std::fabs(unit_db), 0.5);
    std::string figures;
    for(const Case& c : cases)
    {
        const double relative_db = QuietGainDb(c.freq) - unit_db;
        EXPECT_NEAR(relative_db, 0.0, c.within_db) << c.freq << " Hz";
        figures += std::to_string(c.freq) + " Hz: " + std::to_string(relative_db) + " dB; ";
    }
    RecordProperty("quiet_gain_against_1khz", figures);
}

TEST(Overdrive, EachInterleavedChannelHasItsOwnMemory)
{
    const std::vector<float> left   = Sine(5000.0, 0.5, 4800);
    const std::vector<float> right  = analysis::Noise(4800, 3);
    daisysp::Overdrive       stereo = MakeOverdrive(0.7f);
    std::vector<float>       stereo_left, stereo_right;
    for(size_t i = 0; i < left.size(); ++i)
    {
        stereo_left.push_back(stereo.Process(left[i]));
        stereo_right.push_back(stereo.Process(right[i]));
    }
    EXPECT_EQ(stereo_left, Drive(MakeOverdrive(0.7f, 1), left));
    EXPECT_EQ(stereo_right, Drive(MakeOverdrive(0.7f, 1), right));
}

TEST(Overdrive, ANonFiniteInputReadsAsSilenceAndLeavesTheOutputFinite)
{
    constexpr float kInf     = std::numeric_limits<float>::infinity();
    const float     bursts[] = {std::nanf(""), kInf, -kInf, 1e30f, -3.4e38f};
    for(float bad : bursts)
    {
        std::vector<float> in = Sine(1000.0, 0.5, 4800);
        for(size_t i = 1000; i < 1010; ++i)
            in[i] = bad;
        const std::vector<float> out = Drive(MakeOverdrive(0.9f, 1), in);
        EXPECT_TRUE(analysis::FiniteAndBounded(out, 1.0f)) << bad;
        // Well after the burst the filters have forgotten it: the output is that of the
        // clean input (a NaN read as silence), to within the float rounding of the filters.
        std::vector<float> clean = in;
        for(size_t i = 1000; i < 1010; ++i)
            clean[i] = std::isnan(bad) ? 0.0f
                                       : (bad > 0.0f ? daisysp::Overdrive::kInputLimit
                                                     : -daisysp::Overdrive::kInputLimit);
        const std::vector<float> reference = Drive(MakeOverdrive(0.9f, 1), clean);
        for(size_t i = 1010; i < out.size(); ++i)
            ASSERT_EQ(out[i], reference[i]) << bad << " sample " << i;
    }
}

// Once the input stops, the filters' ringing decays and ends at exact zero, never
// passing through denormal numbers: after a loud signal, and after one that had faded far
// down before it stopped.
TEST(Overdrive, SilenceAfterASignalEndsInExactZeroWithoutDenormals)
{
    struct Case
    {
        float level;
        float drive;
    };
    const Case cases[] = {{1.0f, 0.9f}, {1.0f, 0.0f}, {1e-3f, 0.5f}, {1e-12f, 0.2f}, {1e-14f, 1.0f}};
    for(const Case& c : cases)
    {
        std::vector<float> in = analysis::Noise(4800, 5);
        for(float& x : in)
            x *= c.level;
        in.resize(in.size() + 4800, 0.0f);
        const std::vector<float> out = Drive(MakeOverdrive(c.drive, 1), in);
        for(size_t i = 4800; i < out.size(); ++i)
            ASSERT_NE(std::fpclassify(out[i]), FP_SUBNORMAL) << c.level << " sample " << i;
        for(size_t i = 4800 + 1000; i < out.size(); ++i)
            ASSERT_EQ(out[i], 0.0f) << c.level << " sample " << i;
    }
}

}  // namespace
