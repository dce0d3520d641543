#include "oscillator.h"

namespace daisysp {
namespace {

constexpr float kTurnsPerCount = 1.0f / 16777216.0f;  // 2^-24, for phase >> 8
constexpr uint32_t kHalfTurn = 0x80000000u;
constexpr uint32_t kQuarterTurn = 0x40000000u;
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

constexpr int kKernelOrder = 6;       // the B-spline's order: degree 5, six samples wide
constexpr int kHalfWidth = 3;         // samples on each side of a jump that it touches
constexpr int kMaxCoefficients = 8;   // a ramp residual is of degree 7

// One residual: on [k, k + 1) it is the polynomial with coefficients c[k][0..] in x - k.
struct Residual {
  float c[kHalfWidth][kMaxCoefficients];
};

constexpr double Power(double x, int n) {
  double result = 1.0;
  for (int i = 0; i < n; ++i) result *= x;
  return result;
}

constexpr double Binomial(int n, int k) {
  double result = 1.0;
  for (int i = 1; i <= k; ++i) result = result * (n - k + i) / i;
  return result;
}

// Coefficient of f^i on [j, j + 1) of the B-spline (on [0, 6]) integrated `integrals`
// times, from its sum of truncated powers:
// (1 / D!) sum over m <= j of (-1)^m C(6, m) (x - m)^D, D = 5 + integrals, x = j + f.
constexpr double SplineIntegralCoefficient(int integrals, int j, int i) {
  const int degree = kKernelOrder - 1 + integrals;
  double factorial = 1.0;
  for (int n = 2; n <= degree; ++n) factorial *= n;
  double sum = 0.0;
  for (int m = 0; m <= j; ++m) {
    const double sign = m % 2 == 0 ? 1.0 : -1.0;
    sum += sign * Binomial(kKernelOrder, m) * Binomial(degree, i) * Power(j - m, degree - i);
  }
  return sum / factorial;
}

// r(x), x >= 0 the samples since a unit jump: the smoothed step minus the ideal one,
// H(x + 3) - 1 with H the kernel's integral. It is odd: r(-x) = -r(x).
constexpr Residual MakeStepResidual() {
  Residual table{};
  for (int k = 0; k < kHalfWidth; ++k) {
    for (int i = 0; i <= kKernelOrder; ++i) {
      table.c[k][i] = static_cast<float>(SplineIntegralCoefficient(1, kHalfWidth + k, i));
    }
    table.c[k][0] = static_cast<float>(SplineIntegralCoefficient(1, kHalfWidth + k, 0) - 1.0);
  }
  return table;
}

// q(x), x >= 0 the samples since a unit change of slope: the smoothed corner minus the
// ideal one, G(x + 3) - x with G the kernel's second integral. It is even.
constexpr Residual MakeRampResidual() {
  Residual table{};
  for (int k = 0; k < kHalfWidth; ++k) {
    for (int i = 0; i <= kKernelOrder + 1; ++i) {
      table.c[k][i] = static_cast<float>(SplineIntegralCoefficient(2, kHalfWidth + k, i));
    }
    table.c[k][0] = static_cast<float>(SplineIntegralCoefficient(2, kHalfWidth + k, 0) - k);
    table.c[k][1] = static_cast<float>(SplineIntegralCoefficient(2, kHalfWidth + k, 1) - 1.0);
  }
  return table;
}

constexpr Residual kStepResidual = MakeStepResidual();
constexpr Residual kRampResidual = MakeRampResidual();

template <int kCoefficients>
float Evaluate(const Residual& residual, float x) {
  const int segment = static_cast<int>(x);
  const float f = x - static_cast<float>(segment);
  const float* c = residual.c[segment];
  float sum = c[kCoefficients - 1];
  for (int i = kCoefficients - 2; i >= 0; --i) sum = sum * f + c[i];
  return sum;
}

// Both residuals are zero from three samples on; the tests keep the conversion to int
// defined, and skip the polynomial on most samples of any tone below about 8 kHz.
float StepResidual(float x) {
  return x < kHalfWidth ? Evaluate<kKernelOrder + 1>(kStepResidual, x) : 0.0f;
}

float RampResidual(float x) {
  return x < kHalfWidth ? Evaluate<kKernelOrder + 2>(kRampResidual, x) : 0.0f;
}

// ---- Plain waveforms ------------------------------------------------------------------

float Turns(uint32_t phase) { return static_cast<float>(phase >> 8) * kTurnsPerCount; }

// A triangle in phase with the sine: 0 at phase 0, 1 at a quarter turn, -1 at three
// quarters. Shifted by a quarter turn the phase folds into a rising half, whose count
// (below 2^31, so the conversion is exact in range) is the triangle.
float Triangle(uint32_t phase) {
  const uint32_t shifted = phase + kQuarterTurn;
  const uint32_t folded = shifted ^ (0u - (shifted >> 31));
  return static_cast<float>(static_cast<int32_t>(folded)) * (1.0f / 1073741824.0f) - 1.0f;
}

// sin(pi x / 2) on [-1, 1] by an odd polynomial of degree 7 (worst error 6e-7, about
// -124 dB): applied to the triangle it gives the sine for the whole cycle.
float SineOfTriangle(float x) {
  constexpr float kHalfPi = 1.5707963267948966f;
  constexpr float c1 = 0.9999966f * kHalfPi;
  constexpr float c3 = -0.1666483f * kHalfPi * kHalfPi * kHalfPi;
  constexpr float c5 = 0.0083063f * kHalfPi * kHalfPi * kHalfPi * kHalfPi * kHalfPi;
  constexpr float c7 = -0.00018364f * kHalfPi * kHalfPi * kHalfPi * kHalfPi * kHalfPi * kHalfPi * kHalfPi;
  const float x2 = x * x;
  return x * (c1 + x2 * (c3 + x2 * (c5 + x2 * c7)));
}

// The jumps of a wave with one jump of +2 per cycle at `phase` 0, seen from the sample
// at `phase`: the one it follows and the one it precedes.
float JumpCorrection(uint32_t phase, float samples_per_cycle) {
  const float t = Turns(phase);
  return 2.0f * (StepResidual(t * samples_per_cycle) - StepResidual((1.0f - t) * samples_per_cycle));
}

// Likewise for a corner at `phase` 0 whose slope changes by one per sample.
float CornerCorrection(uint32_t phase, float samples_per_cycle) {
  const float t = Turns(phase);
  return RampResidual(t * samples_per_cycle) + RampResidual((1.0f - t) * samples_per_cycle);
}

}  // namespace

void Oscillator::Init(float sample_rate) {
  sample_rate_ = sample_rate > 0.0f ? sample_rate : 48000.0f;
  phase_ = 0;
  waveform_ = WAVE_SIN;
  amp_ = 0.5f;
  SetFreq(440.0f);
}

void Oscillator::SetFreq(float freq) {
  const float nyquist = 0.5f * sample_rate_;
  // NaN fails the first test and reads as 0.
  const float limited = freq > 0.0f ? (freq < nyquist ? freq : nyquist) : 0.0f;
  // Rounded to the nearest count in double: in float the increment of a 0.01 Hz LFO
  // (895 counts) would already be off, and so would its frequency.
  const double counts = static_cast<double>(limited) / sample_rate_ * kCountsPerTurn + 0.5;
  increment_ = static_cast<uint32_t>(counts < kCountsPerTurn / 2 ? counts : kCountsPerTurn / 2);
  // A still oscillator has no jumps to smooth: any large finite value keeps the
  // corrections at zero without dividing by zero.
  samples_per_cycle_ = increment_ > 0 ? static_cast<float>(kCountsPerTurn / increment_) : 1e12f;
}

void Oscillator::SetAmp(float amp) {
  amp_ = amp > -kMaxAmp ? (amp < kMaxAmp ? amp : kMaxAmp) : (amp <= -kMaxAmp ? -kMaxAmp : 0.0f);
}

void Oscillator::SetWaveform(uint8_t waveform) {
  waveform_ = waveform < WAVE_LAST ? waveform : static_cast<uint8_t>(WAVE_SIN);
}

void Oscillator::Reset(float phase) {
  const float turns = phase > 0.0f ? (phase < 1.0f ? phase : 0.0f) : 0.0f;
  phase_ = static_cast<uint32_t>(static_cast<double>(turns) * kCountsPerTurn);
}

float Oscillator::Waveform(uint32_t phase) const {
  switch (waveform_) {
    case WAVE_TRI:
      return Triangle(phase);
    case WAVE_SAW:
      return 1.0f - 2.0f * Turns(phase);
    case WAVE_RAMP:
      return 2.0f * Turns(phase) - 1.0f;
    case WAVE_SQUARE:
      return phase < kHalfTurn ? 1.0f : -1.0f;
    case WAVE_POLYBLEP_TRI: {
      // The slope changes by -8 per cycle at the peak and +8 at the trough.
      const float slope_change = 8.0f / samples_per_cycle_;
      return Triangle(phase) + slope_change * (CornerCorrection(phase + kQuarterTurn, samples_per_cycle_) -
                                               CornerCorrection(phase - kQuarterTurn, samples_per_cycle_));
    }
    case WAVE_POLYBLEP_SAW:
      return 1.0f - 2.0f * Turns(phase) + JumpCorrection(phase, samples_per_cycle_);
    case WAVE_POLYBLEP_SQUARE:
      return (phase < kHalfTurn ? 1.0f : -1.0f) + JumpCorrection(phase, samples_per_cycle_) -
             JumpCorrection(phase + kHalfTurn, samples_per_cycle_);
    default:
      return SineOfTriangle(Triangle(phase));
  }
}

}  // namespace daisysp
