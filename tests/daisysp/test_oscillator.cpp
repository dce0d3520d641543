#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "oscillator.h"
#include "support_analysis.h"

namespace
{

using daisysp::Oscillator;

constexpr float  kSampleRate = 48000.0f;
constexpr double kPi         = 3.14159265358979323846;
constexpr float  kNan        = std::numeric_limits<float>::quiet_NaN();
constexpr float  kInf        = std::numeric_limits<float>::infinity();

Oscillator MakeOscillator(uint8_t waveform, float freq, float amp = 1.0f)
{
    Oscillator osc;
    osc.Init(kSampleRate);
    osc.SetWaveform(waveform);
    osc.SetFreq(freq);
    osc.SetAmp(amp);
    return osc;
}

std::vector<float> Render(Oscillator& osc, size_t n)
{
    return analysis::Render(n, [&osc] { return osc.Process(); });
}

double Sine(double t)
{
    return std::sin(2.0 * kPi * t);
}
double Triangle(double t)
{
    return t < 0.25 ? 4.0 * t : (t < 0.75 ? 2.0 - 4.0 * t : 4.0 * t - 4.0);
}
double FallingSaw(double t)
{
    return 1.0 - 2.0 * t;
}
double RisingRamp(double t)
{
    return 2.0 * t - 1.0;
}
double Square(double t)
{
    return t < 0.5 ? 1.0 : -1.0;
}

struct ShapeCase
{
    uint8_t waveform;
    double (*shape)(double t);
    // Phases (in turns) where the band-limited shape departs from the plain one.
    std::vector<double> edges;
};

// The band-limiting reaches six samples either side of a jump or corner, and rings there
// as a band-limited wave does near its jumps (Gibbs: 9 % of the jump for the ideal one).
constexpr double kReach     = 6.0;
constexpr float  kGibbsPeak = 1.2f;

// 48 Hz: one cycle is 1000 samples. The n-th Process returns the phase n / 1000.
TEST(Oscillator, EachWaveformHasItsShapeAndBandLimitedOnesDifferOnlyNearTheirEdges)
{
    const std::vector<ShapeCase> cases = {
        {Oscillator::WAVE_SIN, Sine, {}},
        {Oscillator::WAVE_TRI, Triangle, {}},
        {Oscillator::WAVE_SAW, FallingSaw, {}},
        {Oscillator::WAVE_RAMP, RisingRamp, {}},
        {Oscillator::WAVE_SQUARE, Square, {}},
        {Oscillator::WAVE_POLYBLEP_TRI, Triangle, {0.25, 0.75}},
        {Oscillator::WAVE_POLYBLEP_SAW, FallingSaw, {0.0, 1.0}},
        {Oscillator::WAVE_POLYBLEP_SQUARE, Square, {0.0, 0.5, 1.0}},
    };
    constexpr int kCycle = 1000;
    for(const ShapeCase& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.waveform));
        Oscillator osc = MakeOscillator(c.waveform, 48.0f);
        for(int n = 1; n < 2 * kCycle; ++n)
        {
            const double t         = static_cast<double>(n % kCycle) / kCycle;
            const float  y         = osc.Process();
            bool         near_edge = false;
            for(double edge : c.edges)
                near_edge = near_edge || std::fabs(t - edge) * kCycle < kReach;
            // The plain jumps themselves fall on samples; their value there is a matter of
            // convention, so only the samples next to them are compared.
            if(std::fabs(t - 0.5) * kCycle < 0.5 || t == 0.0)
                continue;
            if(near_edge)
            {
                EXPECT_LE(std::fabs(y), kGibbsPeak) << "n " << n;
            }
            else
            {
                EXPECT_NEAR(y, c.shape(t), 2e-6) << "n " << n;
            }
        }
    }
}

TEST(Oscillator, WaveformEightAndAbovePlaysTheSine)
{
    for(int waveform : {8, 9, 100, 255})
    {
        Oscillator sine  = MakeOscillator(Oscillator::WAVE_SIN, 1234.0f);
        Oscillator other = MakeOscillator(Oscillator::WAVE_SAW, 1234.0f);
        other.SetWaveform(static_cast<uint8_t>(waveform));
        EXPECT_EQ(Render(other, 500), Render(sine, 500)) << waveform;
    }
}

TEST(Oscillator, DefaultsAfterInitAreASine440HzAtHalfAmplitude)
{
    Oscillator osc;
    osc.Init(kSampleRate);
    const std::vector<float> out = Render(osc, 48000);
    EXPECT_NEAR(analysis::FrequencyByCrossings(out, kSampleRate), 440.0, 1e-3);
    EXPECT_NEAR(analysis::Peak(out), 0.5, 1e-5);
    EXPECT_NEAR(out[0], 0.5 * Sine(440.0 / kSampleRate), 1e-6);
}

TEST(Oscillator, OutputIsTheWaveformTimesTheAmplitude)
{
    for(uint8_t waveform = 0; waveform < Oscillator::WAVE_LAST; ++waveform)
    {
        Oscillator               unit      = MakeOscillator(waveform, 3000.0f, 1.0f);
        const std::vector<float> reference = Render(unit, 256);
        for(float amp : {0.2f, -0.7f, 0.0f, 9.99f})
        {
            Oscillator               scaled = MakeOscillator(waveform, 3000.0f, amp);
            const std::vector<float> out    = Render(scaled, 256);
            for(size_t n = 0; n < out.size(); ++n)
                ASSERT_FLOAT_EQ(out[n], amp * reference[n]) << int(waveform);
        }
    }
}

TEST(Oscillator, ChangesShowInTheVeryNextSample)
{
    constexpr float kFirst  = 1000.0f;
    constexpr float kSecond = 7000.0f;
    Oscillator      osc     = MakeOscillator(Oscillator::WAVE_SIN, kFirst);
    Render(osc, 10);
    osc.SetFreq(kSecond);
    const double phase = (10.0 * kFirst + kSecond) / kSampleRate;
    EXPECT_NEAR(osc.Process(), Sine(phase), 1e-5);
    osc.SetAmp(0.25f);
    EXPECT_NEAR(osc.Process(), 0.25 * Sine(phase + kSecond / kSampleRate), 1e-5);
    osc.SetWaveform(Oscillator::WAVE_RAMP);
    EXPECT_NEAR(osc.Process(), 0.25 * RisingRamp(phase + 2.0 * kSecond / kSampleRate), 1e-5);
    osc.Reset(0.75f);
    osc.SetWaveform(Oscillator::WAVE_SIN);
    osc.SetAmp(1.0f);
    EXPECT_NEAR(osc.Process(), Sine(0.75 + kSecond / kSampleRate), 1e-5);
}

// All waveforms share one phase, and the ramp shows it: after n samples it must stand at
// n f / fs cycles. A float phase would run 7 % slow at 0.01 Hz; the integer phase
// resolves 1.1e-5 Hz.
TEST(Oscillator, FrequencyHoldsOverLongRunsDownToLfoRates)
{
    struct Case
    {
        float  freq;
        double tolerance;  // relative
    };
    const std::vector<Case> cases = {
        {0.01f, 3e-4}, {0.1f, 3e-5}, {1.0f, 1e-5}, {100.0f, 1e-6}, {4321.0f, 1e-6}};
    constexpr int kSamples = 480000;  // 10 s
    for(const Case& c : cases)
    {
        Oscillator osc  = MakeOscillator(Oscillator::WAVE_RAMP, c.freq);
        float      last = 0.0f;
        for(int n = 0; n < kSamples; ++n)
            last = osc.Process();
        const double cycles = static_cast<double>(kSamples) * c.freq / kSampleRate;
        double       behind = (cycles - std::floor(cycles)) - 0.5 * (last + 1.0);
        behind -= std::round(behind);
        EXPECT_NEAR(behind / cycles, 0.0, c.tolerance) << c.freq << " Hz";
    }
}

TEST(Oscillator, SineSpursStayBelowMinus100Db)
{
    // 90 bins, 66 Hz: beyond the window's own sidelobes at this level.
    constexpr long           kWideGuard = 90;
    Oscillator               osc        = MakeOscillator(Oscillator::WAVE_SIN, 1234.5f);
    const std::vector<float> out        = Render(osc, 65536);
    const analysis::Alias    spur       = analysis::StrongestAlias(out, kSampleRate, 1234.5, kWideGuard);
    EXPECT_LT(spur.level_dbc, -100.0) << spur.frequency << " Hz";
}

// The usual two-point PolyBLEP measures about -22 dBc for the saw and the square at
// 5 kHz; the twelve-point windowed-sinc corrections are meant to be far cleaner.
TEST(Oscillator, BandLimitedWaveformsKeepAliasesFarBelowTheFundamental)
{
    struct Case
    {
        uint8_t waveform;
        float   freq;
        double  max_dbc;
    };
    // Measured: saw and square -40.2 dBc at 5 kHz (the mirror of the fifth partial, 25 kHz,
    // where the kernel is 26 dB down) and -69.3 dBc at 10 kHz, the triangle -54.2 and
    // -78.1 dBc.
    const std::vector<Case> cases = {
        {Oscillator::WAVE_POLYBLEP_SAW, 5000.0f, -38.0},
        {Oscillator::WAVE_POLYBLEP_SAW, 10000.0f, -45.0},
        {Oscillator::WAVE_POLYBLEP_SQUARE, 5000.0f, -38.0},
        {Oscillator::WAVE_POLYBLEP_SQUARE, 10000.0f, -45.0},
        {Oscillator::WAVE_POLYBLEP_TRI, 5000.0f, -50.0},
        {Oscillator::WAVE_POLYBLEP_TRI, 10000.0f, -52.0},
    };
    for(const Case& c : cases)
    {
        Oscillator               osc   = MakeOscillator(c.waveform, c.freq);
        const std::vector<float> out   = Render(osc, 65536);
        const analysis::Alias    alias = analysis::StrongestAlias(out, kSampleRate, c.freq);
        EXPECT_LT(alias.level_dbc, c.max_dbc)
            << int(c.waveform) << " at " << c.freq << ": " << alias.frequency << " Hz";
    }
}

// All aliases together, at pitches whose cycle is a whole number of samples over a few
// cycles, so that some samples fall exactly half a cycle from an edge: a correction
// missing there (the edges' reach taken as less than the whole cycle) shows as -26 dBc.
// Measured: triangle -82.3 dBc at 15 kHz and -77.5 at 9 kHz, square -76.2 at 15 kHz.
TEST(Oscillator, BandLimitedWaveformsKeepTheirTotalAliasLowUpTo15kHz)
{
    struct Case
    {
        uint8_t waveform;
        float   freq;
        double  max_dbc;
    };
    const std::vector<Case> cases = {
        {Oscillator::WAVE_POLYBLEP_TRI, 15000.0f, -40.0},
        {Oscillator::WAVE_POLYBLEP_TRI, 9000.0f, -60.0},
        {Oscillator::WAVE_POLYBLEP_TRI, 12000.0f, -60.0},
        {Oscillator::WAVE_POLYBLEP_SQUARE, 15000.0f, -60.0},
        {Oscillator::WAVE_POLYBLEP_SAW, 15000.0f, -55.0},
    };
    for(const Case& c : cases)
    {
        Oscillator               osc = MakeOscillator(c.waveform, c.freq);
        const std::vector<float> out = Render(osc, 65536);
        EXPECT_LT(analysis::TotalAliasDbc(out, kSampleRate, c.freq), c.max_dbc) << int(c.waveform) << " at " << c.freq;
    }
}

// The square's jumps are the saw's jump and the same jump half a turn on, the other way:
// the band-limited square must be the band-limited saw less that saw half a turn on,
// sample for sample. The square finds the samples near either of its jumps by a test of
// its own; around 2 kHz and 4 kHz, where the corrections' reach grows to half a cycle and
// to the whole cycle, that test must still find every one the saw's finds.
TEST(Oscillator, BandLimitedSquareIsTheBandLimitedSawLessItselfHalfATurnOn)
{
    for(float freq : {20.0f, 440.0f, 1990.0f, 1999.9f, 2000.0f, 2000.1f, 2010.0f, 3990.0f, 3999.9f, 4000.0f,
                      4000.1f, 4010.0f, 9000.0f, 12000.0f, 23999.0f})
    {
        Oscillator square  = MakeOscillator(Oscillator::WAVE_POLYBLEP_SQUARE, freq);
        Oscillator saw     = MakeOscillator(Oscillator::WAVE_POLYBLEP_SAW, freq);
        Oscillator shifted = MakeOscillator(Oscillator::WAVE_POLYBLEP_SAW, freq);
        shifted.Reset(0.5f);
        for(int n = 0; n < 4800; ++n)
        {
            const float expected = saw.Process() - shifted.Process();
            ASSERT_NEAR(square.Process(), expected, 1e-5) << freq << " Hz, sample " << n;
        }
    }
}

// Amplitude of partial k of the ideal waveform, for the band-limited ones.
double IdealPartial(uint8_t waveform, int k)
{
    if(waveform == Oscillator::WAVE_POLYBLEP_SAW)
        return 2.0 / (kPi * k);
    if(k % 2 == 0)
        return 0.0;
    return waveform == Oscillator::WAVE_POLYBLEP_SQUARE ? 4.0 / (kPi * k) : 8.0 / (kPi * kPi * k * k);
}

// The band-limiting keeps the top end: the fundamental within 0.5 dB of the ideal
// waveform's up to 15 kHz, every partial within 3 dB up to 18 kHz. (A smoothing kernel
// that is never negative loses 0.9 / 3.8 / 8.7 dB of the fundamental at 5 / 10 / 15 kHz
// and 13 dB at 18 kHz.) Measured: fundamentals -0.02 dB to 10 kHz and -0.15 dB at 15 kHz
// (the triangle -0.39 dB), partials -0.15 dB at 15 kHz and -1.9 dB at 18 kHz.
TEST(Oscillator, BandLimitedWaveformsKeepTheTopEnd)
{
    struct Case
    {
        uint8_t waveform;
        float   freq;
        double  fundamental_db;  // largest loss of the fundamental
        double  partial_db;      // of any partial up to 18 kHz
    };
    const std::vector<Case> cases = {
        {Oscillator::WAVE_POLYBLEP_SAW, 1000.0f, 0.5, 3.0},    {Oscillator::WAVE_POLYBLEP_SAW, 3000.0f, 0.5, 3.0},
        {Oscillator::WAVE_POLYBLEP_SAW, 5000.0f, 0.5, 3.0},    {Oscillator::WAVE_POLYBLEP_SAW, 6000.0f, 0.5, 3.0},
        {Oscillator::WAVE_POLYBLEP_SAW, 10000.0f, 0.5, 3.0},   {Oscillator::WAVE_POLYBLEP_SAW, 15000.0f, 0.5, 3.0},
        {Oscillator::WAVE_POLYBLEP_SQUARE, 1000.0f, 0.5, 3.0}, {Oscillator::WAVE_POLYBLEP_SQUARE, 6000.0f, 0.5, 3.0},
        {Oscillator::WAVE_POLYBLEP_SQUARE, 15000.0f, 0.5, 3.0}, {Oscillator::WAVE_POLYBLEP_TRI, 3000.0f, 0.5, 3.0},
        {Oscillator::WAVE_POLYBLEP_TRI, 15000.0f, 0.5, 3.0},
    };
    for(const Case& c : cases)
    {
        Oscillator               osc = MakeOscillator(c.waveform, c.freq);
        const std::vector<float> out = Render(osc, 65536);
        for(int k = 1; k * c.freq <= 18000.5f; ++k)
        {
            const double ideal = IdealPartial(c.waveform, k);
            if(ideal == 0.0)
                continue;
            const double level = analysis::AmplitudeDb(analysis::ToneAmplitude(out, k * c.freq, kSampleRate) / ideal);
            EXPECT_NEAR(level, 0.0, k == 1 ? c.fundamental_db : c.partial_db)
                << int(c.waveform) << " at " << c.freq << ", partial " << k;
        }
    }
}

// The ideal band-limited wave, its partials below the Nyquist frequency, at the same
// sample instants as the oscillator's n-th output: phase n f / fs.
double IdealBandLimited(uint8_t waveform, double freq, int n)
{
    const double t   = n * freq / kSampleRate;
    double       sum = 0.0;
    for(int k = 1; k * freq < 0.5 * kSampleRate; ++k)
    {
        const double angle = 2.0 * kPi * k * t;
        if(waveform == Oscillator::WAVE_POLYBLEP_SAW)
            sum += 2.0 / (kPi * k) * std::sin(angle);
        if(waveform == Oscillator::WAVE_POLYBLEP_SQUARE && k % 2 == 1)
            sum += 4.0 / (kPi * k) * std::sin(angle);
        if(waveform == Oscillator::WAVE_POLYBLEP_TRI && k % 2 == 1)
            sum += 8.0 / (kPi * kPi * k * k) * ((k / 2) % 2 == 0 ? 1.0 : -1.0) * std::sin(angle);
    }
    return sum;
}

// A kernel that keeps the top octave must ring (only a kernel that is never negative
// does not, and that one dulls the top end): the band-limited waves may overshoot, but
// no more than the ideal band-limited wave does at the same instants.
TEST(Oscillator, BandLimitedWaveformsRingNoMoreThanTheIdealBandLimitedWave)
{
    for(uint8_t waveform :
        {Oscillator::WAVE_POLYBLEP_TRI, Oscillator::WAVE_POLYBLEP_SAW, Oscillator::WAVE_POLYBLEP_SQUARE})
    {
        for(float freq : {20.0f, 261.6f, 1000.0f, 3520.0f, 7777.0f, 12000.0f})
        {
            Oscillator osc   = MakeOscillator(waveform, freq);
            double     ideal = 0.0;
            for(int n = 1; n <= 4800; ++n)
                ideal = std::max(ideal, std::fabs(IdealBandLimited(waveform, freq, n)));
            EXPECT_LE(analysis::Peak(Render(osc, 4800)), std::max(1.0, ideal) + 0.01)
                << int(waveform) << " at " << freq;
        }
    }
}

TEST(Oscillator, AnySetterInputKeepsTheOutputFiniteAndBounded)
{
    const std::vector<float> hostile = {
        kNan,     kInf,     -kInf,   -1e30f, 1e30f, -5.0f, 0.0f, 1e-42f, 60.0f * std::pow(2.0f, 33.0f),
        23999.9f, 24000.0f, 47999.0f};
    for(uint8_t waveform = 0; waveform <= Oscillator::WAVE_LAST; ++waveform)
    {
        for(float value : hostile)
        {
            // A band-limited square near the Nyquist frequency is its fundamental, 4 / pi.
            const float peak     = waveform >= Oscillator::WAVE_POLYBLEP_TRI
                                       && waveform <= Oscillator::WAVE_POLYBLEP_SQUARE
                                       ? 1.3f
                                       : 1.0f;
            Oscillator freq_set = MakeOscillator(waveform, 440.0f);
            freq_set.SetFreq(value);
            EXPECT_TRUE(analysis::FiniteAndBounded(Render(freq_set, 512), peak))
                << int(waveform) << " freq " << value;

            Oscillator amp_set = MakeOscillator(waveform, 440.0f);
            amp_set.SetAmp(value);
            EXPECT_TRUE(analysis::FiniteAndBounded(Render(amp_set, 512), peak * Oscillator::kMaxAmp))
                << int(waveform) << " amp " << value;

            Oscillator phase_set = MakeOscillator(waveform, 440.0f);
            phase_set.Reset(value);
            EXPECT_TRUE(analysis::FiniteAndBounded(Render(phase_set, 512), peak))
                << int(waveform) << " phase " << value;
        }
    }
}

}  // namespace
