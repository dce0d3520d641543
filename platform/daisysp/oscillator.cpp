#include "oscillator.h"

#include "clamp.h"

namespace daisysp
{
namespace
{

constexpr double kCountsPerTurn = 4294967296.0;  // 2^32

// ---- Band-limiting corrections --------------------------------------------------------
//
// Each band-limited waveform is the plain one convolved with a quintic B-spline kernel
// six samples wide, then sampled. The convolution changes a straight segment not at all;
// near a jump it adds J r(x) and near a corner (a change of slope S per sample) S q(x),
// where x is the distance in samples to the jump or corner and r and q are the kernel's
// step and ramp residuals. Both vanish, with all their derivatives, three samples away,
// so only the nearest jump or corner on each side of a sample counts (down to periods of
// three samples). The kernel's spectrum is sinc^6: it passes 5 kHz with -0.9 dB but
// takes 26 dB off the partials just above the Nyquist frequency, whose mirror images
// are the loudest aliases of a two-point PolyBLEP (sinc^2, 8.6 dB).

constexpr int kKernelOrder     = 6;  // the B-spline's order: degree 5, six samples wide
constexpr int kHalfWidth       = 3;  // samples on each side of a jump that it touches
constexpr int kMaxCoefficients = 8;  // a ramp residual is of degree 7

// One residual: on [k, k + 1) it is the polynomial with coefficients c[k][0..] in x - k.
// Row kHalfWidth is all zeros, for distances of three samples and more, so that the
// corrections need no branch.
struct Residual
{
    float c[kHalfWidth + 1][kMaxCoefficients];
};

constexpr double Power(double x, int n)
{
    double result = 1.0;
    for(int i = 0; i < n; ++i)
        result *= x;
    return result;
}

constexpr double Binomial(int n, int k)
{
    double result = 1.0;
    for(int i = 1; i <= k; ++i)
        result = result * (n - k + i) / i;
    return result;
}

// Coefficient of f^i on [j, j + 1) of the B-spline (on [0, 6]) integrated `integrals`
// times, from its sum of truncated powers:
// (1 / D!) sum over m <= j of (-1)^m C(6, m) (x - m)^D, D = 5 + integrals, x = j + f.
constexpr double SplineIntegralCoefficient(int integrals, int j, int i)
{
    const int degree    = kKernelOrder - 1 + integrals;
    double    factorial = 1.0;
    for(int n = 2; n <= degree; ++n)
        factorial *= n;
    double sum = 0.0;
    for(int m = 0; m <= j; ++m)
    {
        const double sign = m % 2 == 0 ? 1.0 : -1.0;
        sum += sign * Binomial(kKernelOrder, m) * Binomial(degree, i) * Power(j - m, degree - i);
    }
    return sum / factorial;
}

// r(x), x >= 0 the samples since a unit jump: the smoothed step minus the ideal one,
// H(x + 3) - 1 with H the kernel's integral. It is odd: r(-x) = -r(x).
constexpr Residual MakeStepResidual()
{
    Residual table{};
    for(int k = 0; k < kHalfWidth; ++k)
    {
        for(int i = 0; i <= kKernelOrder; ++i)
        {
            table.c[k][i] = static_cast<float>(SplineIntegralCoefficient(1, kHalfWidth + k, i));
        }
        table.c[k][0] = static_cast<float>(SplineIntegralCoefficient(1, kHalfWidth + k, 0) - 1.0);
    }
    return table;
}

// q(x), x >= 0 the samples since a unit change of slope: the smoothed corner minus the
// ideal one, G(x + 3) - x with G the kernel's second integral. It is even.
constexpr Residual MakeRampResidual()
{
    Residual table{};
    for(int k = 0; k < kHalfWidth; ++k)
    {
        for(int i = 0; i <= kKernelOrder + 1; ++i)
        {
            table.c[k][i] = static_cast<float>(SplineIntegralCoefficient(2, kHalfWidth + k, i));
        }
        table.c[k][0] = static_cast<float>(SplineIntegralCoefficient(2, kHalfWidth + k, 0) - k);
        table.c[k][1] = static_cast<float>(SplineIntegralCoefficient(2, kHalfWidth + k, 1) - 1.0);
    }
    return table;
}

constexpr Residual kStepResidual = MakeStepResidual();
constexpr Residual kRampResidual = MakeRampResidual();

// The residual's polynomial on the segment of x, limited to the zero row from three
// samples on. Evaluated in pairs of coefficients (Estrin's scheme) rather than by
// Horner's rule: a chain of three multiply-adds instead of seven, which matters at high
// pitches, where most samples need a correction.
float Evaluate(const Residual& residual, float x)
{
    const float  limited = x < kHalfWidth ? x : kHalfWidth;
    const int    segment = static_cast<int>(limited);
    const float  f       = limited - static_cast<float>(segment);
    const float* c       = residual.c[segment];
    const float  f2      = f * f;
    const float  f4      = f2 * f2;
    const float  low     = (c[0] + c[1] * f) + f2 * (c[2] + c[3] * f);
    const float  high    = (c[4] + c[5] * f) + f2 * (c[6] + c[7] * f);
    return low + f4 * high;
}

float StepResidual(float x)
{
    return Evaluate(kStepResidual, x);
}

float RampResidual(float x)
{
    return Evaluate(kRampResidual, x);
}

}  // namespace

void Oscillator::Init(float sample_rate)
{
    sample_rate_   = sample_rate > 0.0f ? sample_rate : 48000.0f;
    counts_per_hz_ = static_cast<float>(kCountsPerTurn / sample_rate_);
    phase_         = 0;
    waveform_      = WAVE_SIN;
    amp_           = 0.5f;
    SetFreq(440.0f);
}

void Oscillator::SetFreq(float freq)
{
    const float limited = Clamp(freq, 0.0f, 0.5f * sample_rate_);
    // Rounded to the nearest count. A float product is good to 6e-8 of the frequency,
    // also for the 895 counts of a 0.01 Hz LFO (a float phase, not a float increment, is
    // what loses low rates); the Nyquist limit keeps the count within 2^31.
    increment_ = static_cast<uint32_t>(limited * counts_per_hz_ + 0.5f);
    // A still oscillator has no jumps to smooth: any large finite value keeps the
    // corrections at zero without dividing by zero.
    samples_per_cycle_ = increment_ > 0 ? sample_rate_ / limited : 1e12f;
    // The triangle's slope changes by 8 per cycle at its corners.
    corner_slope_change_ = 8.0f / samples_per_cycle_;
    // Turns() drops the low 8 bits, so a sample up to 255 counts past the reach can still
    // be inside it; at high pitches the reach covers the whole cycle.
    constexpr uint32_t kWholeCycleReach = kHalfTurn - 1u;
    edge_reach_ = increment_ < kWholeCycleReach / 3u - 256u ? 3u * increment_ + 256u : kWholeCycleReach;
}

void Oscillator::SetAmp(float amp)
{
    amp_ = amp > -kMaxAmp ? (amp < kMaxAmp ? amp : kMaxAmp) : (amp <= -kMaxAmp ? -kMaxAmp : 0.0f);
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

float Oscillator::OtherWave(uint32_t phase) const
{
    float wave;
    switch(waveform_)
    {
        case WAVE_TRI: wave = Triangle(phase); break;
        case WAVE_SAW: wave = FallingSaw(phase); break;
        case WAVE_RAMP: wave = -FallingSaw(phase); break;
        case WAVE_SQUARE: wave = Square(phase); break;
        // The band-limited waveforms are the plain ones plus a correction within three
        // samples of each jump (+2 at phase 0 of the saw and the square, -2 at half a turn
        // of the square) or corner (the triangle's peak at a quarter turn and trough at
        // three quarters); most samples of a tone need none.
        case WAVE_POLYBLEP_TRI:
            wave = Triangle(phase);
            if(NearEdge(phase - kQuarterTurn))
                wave -= CornerCorrection(phase - kQuarterTurn);
            if(NearEdge(phase + kQuarterTurn))
                wave += CornerCorrection(phase + kQuarterTurn);
            break;
        case WAVE_POLYBLEP_SAW:
            wave = FallingSaw(phase);
            if(NearEdge(phase))
                wave += JumpCorrection(phase);
            break;
        case WAVE_POLYBLEP_SQUARE:
            wave = Square(phase);
            if(NearEdge(phase))
                wave += JumpCorrection(phase);
            if(NearEdge(phase + kHalfTurn))
                wave -= JumpCorrection(phase + kHalfTurn);
            break;
        default: wave = SineOfTriangle(Triangle(phase)); break;
    }
    return amp_ * wave;
}

// The jump seen from the sample at `phase`: the one it follows, d samples back, and the
// one it precedes, e samples on; r is odd, so the latter adds -r(e).
float Oscillator::JumpCorrection(uint32_t phase) const
{
    const float t = Turns(phase);
    return 2.0f * (StepResidual(t * samples_per_cycle_) - StepResidual((1.0f - t) * samples_per_cycle_));
}

// Likewise for a corner, whose residual q is even.
float Oscillator::CornerCorrection(uint32_t phase) const
{
    const float t = Turns(phase);
    return corner_slope_change_
           * (RampResidual(t * samples_per_cycle_) + RampResidual((1.0f - t) * samples_per_cycle_));
}

}  // namespace daisysp
