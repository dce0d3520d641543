#include "oscillator.h"

#include "clamp.h"

namespace daisysp
{
namespace
{

constexpr double kCountsPerTurn = 4294967296.0;  // 2^32

// ---- Band-limiting corrections --------------------------------------------------------
//
// Each band-limited waveform is the plain one convolved with a low-pass kernel twelve
// samples wide, then sampled (the BLEP method: Stilson and Smith, 1996). The convolution
// changes a straight segment not at all; near a jump of J it adds J r(x) and near a
// corner (a change of slope S per sample) S q(x), x the distance in samples to the jump
// or corner and r and q the kernel's step and ramp residuals, zero from six samples away.
//
// The kernel is a sinc with its cutoff at 20.5 kHz of 48 kHz, under a Kaiser window
// (beta 5): flat within 0.15 dB to 15 kHz, -1.9 dB at 18 kHz, and at least 59 dB down
// from 27 kHz on, where the partials whose mirror images would be the loudest aliases
// lie. Like every kernel that sharp it has negative lobes, so jumps ring by up to 8 %,
// as the Gibbs overshoot of the ideal band-limited wave (9 %) does.

constexpr int kHalfWidth      = Oscillator::kEdgeSamples;  // on each side of a jump or corner
constexpr int kStepsPerSample = 64;  // table resolution; linear interpolation in between
constexpr int kTableSize      = kHalfWidth * kStepsPerSample + 1;

constexpr double kPi         = 3.14159265358979323846;
constexpr double kKernelCut  = 20500.0 / 48000.0;  // the sinc's cutoff, of the sample rate
constexpr double kKaiserBeta = 5.0;

// The tables are computed once, by the first oscillator's Init, into RAM rather than
// kept as 3 KB of constants in the flash. Double precision with plain arithmetic only
// (+, -, *, /, which IEEE rounds correctly and the builds neither contract nor reorder):
// every build, on every machine, holds the same numbers.
double Sine(double x)
{
    const double turns = x / (2.0 * kPi);
    // The kernel's arguments stay below 17, so the whole turns fit an int.
    x -= 2.0 * kPi * static_cast<double>(static_cast<int>(turns + 0.5));
    double term = x;
    double sum  = x;
    for(int n = 1; n < 14; ++n)
    {
        term *= -x * x / ((2.0 * n) * (2.0 * n + 1.0));
        sum += term;
    }
    return sum;
}

double SquareRoot(double x)
{
    double root = x > 1.0 ? x : 1.0;
    for(int i = 0; i < 60 && x > 0.0; ++i)
        root = 0.5 * (root + x / root);
    return x > 0.0 ? root : 0.0;
}

double BesselI0(double x)
{
    double term = 1.0;
    double sum  = 1.0;
    for(int k = 1; k < 40; ++k)
    {
        term *= (x / (2.0 * k)) * (x / (2.0 * k));
        sum += term;
    }
    return sum;
}

// The kernel at t samples from its centre, before normalisation.
[[gnu::noinline]] double Kernel(double t)
{
    const double u      = t / kHalfWidth;
    const double window = BesselI0(kKaiserBeta * SquareRoot(1.0 - u * u)) / BesselI0(kKaiserBeta);
    const double a      = 2.0 * kPi * kKernelCut * t;
    return 2.0 * kKernelCut * (t == 0.0 ? 1.0 : Sine(a) / a) * window;
}

// For x >= 0 the samples after a unit jump: r(x) = -(integral of the kernel from x on),
// the smoothed step minus the ideal one (r is odd). For x >= 0 after a unit change of
// slope: q(x) = integral from x on of (u - x) kernel(u) du, the smoothed corner minus the
// ideal one (q is even). Both by Simpson's rule, summed from the kernel's end inwards.
struct Residuals
{
    float step[kTableSize];
    float ramp[kTableSize];
};

Residuals residuals;
bool      residuals_ready = false;

// Sums the integrals from the kernel's end inwards and returns the one of the kernel
// from 0 on. Given the kernel's whole integral, it also writes the tables: the sums are
// repeated rather than kept (6 KB of doubles on the stack), and come out the same.
double SumInwards(double total)
{
    const double h            = 1.0 / kStepsPerSample;
    double       beyond       = 0.0;  // integral of the kernel from x on
    double       beyond_first = 0.0;  // of u kernel(u)
    // The kernel at the end of each step is the one at the start of the step before.
    double kernel_b = Kernel((kTableSize - 1) * h);
    for(int i = kTableSize - 1; i >= 0; --i)
    {
        if(i < kTableSize - 1)
        {
            const double a        = i * h;
            const double m        = a + 0.5 * h;
            const double b        = a + h;
            const double kernel_a = Kernel(a);
            const double kernel_m = Kernel(m);
            beyond += h / 6.0 * (kernel_a + 4.0 * kernel_m + kernel_b);
            beyond_first += h / 6.0 * (a * kernel_a + 4.0 * m * kernel_m + b * kernel_b);
            kernel_b = kernel_a;
        }
        if(total > 0.0)
        {
            residuals.step[i] = static_cast<float>(-beyond / total);
            residuals.ramp[i] = static_cast<float>((beyond_first - i * h * beyond) / total);
        }
    }
    return beyond;
}

void MakeResiduals()
{
    SumInwards(2.0 * SumInwards(0.0));
    residuals_ready = true;
}

// A residual at x in [0, kHalfWidth) samples.
float Lookup(const float* table, float x)
{
    const float scaled = x * static_cast<float>(kStepsPerSample);
    const int   index  = static_cast<int>(scaled);
    const float frac   = scaled - static_cast<float>(index);
    return table[index] + frac * (table[index + 1] - table[index]);
}

// The sum of a residual over one train of jumps or corners, one per cycle, seen from a
// sample at phase t turns past one of them: the ones behind it at (t + k) cycles and
// those ahead at (1 - t + k) cycles, as far as the kernel reaches (three on each side
// at most, at the Nyquist frequency). `ahead_sign` is -1 for the odd step residual.
// Inlined into its two callers: a call costs as much as the usual single lookup.
[[gnu::always_inline]] inline float TrainSum(const float* table, float t, float samples_per_cycle,
                                             float ahead_sign)
{
    float sum = 0.0f;
    for(float behind = t * samples_per_cycle; behind < kHalfWidth; behind += samples_per_cycle)
        sum += Lookup(table, behind);
    float ahead = 0.0f;
    for(float distance = (1.0f - t) * samples_per_cycle; distance < kHalfWidth; distance += samples_per_cycle)
        ahead += Lookup(table, distance);
    return sum + ahead_sign * ahead;
}

}  // namespace

void Oscillator::Init(float sample_rate)
{
    if(!residuals_ready)
        MakeResiduals();
    const float rate = sample_rate > 0.0f ? sample_rate : 48000.0f;
    max_freq_        = 0.5f * rate;
    counts_per_hz_   = static_cast<float>(kCountsPerTurn / rate);
    phase_           = 0;
    waveform_        = WAVE_SIN;
    amp_             = 0.5f;
    SetFreq(440.0f);
}

void Oscillator::SetWaveform(uint8_t waveform)
{
    waveform_ = waveform < WAVE_LAST ? waveform : static_cast<uint8_t>(WAVE_SIN);
}

void Oscillator::Reset(float phase)
{
    const float turns = phase > 0.0f ? (phase < 1.0f ? phase : 0.0f) : 0.0f;
    phase_            = static_cast<uint32_t>(static_cast<double>(turns) * kCountsPerTurn);
}

// The sine first, as the LFOs play it by default (and for any waveform not listed,
// though SetWaveform lets none through). Every path ends in the product with the
// amplitude or in a tail call, so no path saves or restores a register. The
// band-limited waveforms are the plain ones plus a correction within six samples of
// each jump (+2 at phase 0 of the saw and the square, -2 at half a turn of the square)
// or corner (the triangle's peak at a quarter turn and trough at three quarters); most
// samples of a tone need none.
float Oscillator::Process()
{
    const uint32_t phase = phase_ + increment_;
    phase_               = phase;
    if(waveform_ != WAVE_SIN)
    {
        switch(waveform_)
        {
            case WAVE_TRI: return amp_ * Triangle(phase);
            case WAVE_SAW: return amp_ * FallingSaw(phase);
            case WAVE_RAMP: return amp_ * -FallingSaw(phase);
            case WAVE_SQUARE: return amp_ * Square(phase);
            case WAVE_POLYBLEP_TRI:
            {
                const uint32_t shifted = phase + kQuarterTurn;
                if(NearEitherOfTwoEdges(shifted))
                    return BandLimitedTriangle(shifted);
                return amp_ * TriangleOfShifted(shifted);
            }
            case WAVE_POLYBLEP_SAW:
                if(NearEdge(phase))
                    return BandLimitedSaw(phase);
                return amp_ * FallingSaw(phase);
            case WAVE_POLYBLEP_SQUARE:
                if(NearEitherOfTwoEdges(phase))
                    return BandLimitedSquare(phase);
                return amp_ * Square(phase);
        }
    }
    return amp_ * SineOfTriangle(Triangle(phase));
}

// From the phase a quarter turn on: the trough there at 0, the peak at half a turn.
[[gnu::noinline]] float Oscillator::BandLimitedTriangle(uint32_t shifted) const
{
    float wave = TriangleOfShifted(shifted);
    if(NearEdge(shifted - kHalfTurn))
        wave -= CornerCorrection(shifted - kHalfTurn);
    if(NearEdge(shifted))
        wave += CornerCorrection(shifted);
    return amp_ * wave;
}

[[gnu::noinline]] float Oscillator::BandLimitedSaw(uint32_t phase) const
{
    return amp_ * (FallingSaw(phase) + JumpCorrection(phase));
}

[[gnu::noinline]] float Oscillator::BandLimitedSquare(uint32_t phase) const
{
    float wave = Square(phase);
    if(NearEdge(phase))
        wave += JumpCorrection(phase);
    if(NearEdge(phase + kHalfTurn))
        wave -= JumpCorrection(phase + kHalfTurn);
    return amp_ * wave;
}

// The cycle in samples, from the increment the phase really advances by. A still
// oscillator (increment 0) is taken as one count per sample: so long a cycle that the
// corrections see a single jump or corner, as it should be.
float Oscillator::SamplesPerCycle() const
{
    const uint32_t increment = increment_ > 0 ? increment_ : 1u;
    return static_cast<float>(kCountsPerTurn) / static_cast<float>(increment);
}

// The jumps of +2 seen from the sample at `phase`, one at phase 0 of every cycle.
float Oscillator::JumpCorrection(uint32_t phase) const
{
    return 2.0f * TrainSum(residuals.step, Turns(phase), SamplesPerCycle(), -1.0f);
}

// Likewise for corners, whose residual is even. The triangle's slope changes by 8 per
// cycle there, 8 increment / 2^32 per sample.
float Oscillator::CornerCorrection(uint32_t phase) const
{
    const float slope_change = static_cast<float>(increment_) * (8.0f / static_cast<float>(kCountsPerTurn));
    return slope_change * TrainSum(residuals.ramp, Turns(phase), SamplesPerCycle(), 1.0f);
}

}  // namespace daisysp
