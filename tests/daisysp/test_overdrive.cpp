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

daisysp::Overdrive MakeOverdrive(float drive)
{
    daisysp::Overdrive overdrive;
    overdrive.Init();
    overdrive.SetDrive(drive);
    return overdrive;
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

}  // namespace
