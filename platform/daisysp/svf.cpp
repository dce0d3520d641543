#include "svf.h"

#include <cmath>

#include "clamp.h"
#include "portable_math.h"

namespace daisysp
{
namespace
{

constexpr float kPi = 3.14159265358979f;
// Damping (1 / Q) at resonance 0 and at resonance 1: from no peak to a sharp one that
// still decays.
constexpr float kMaxDamp = 2.0f;
constexpr float kMinDamp = 0.02f;

// 1 - exp(-x) for x in [0, pi / 3] by its Taylor series to x^8 (worst error 4e-6 at the
// top, relative error far smaller near 0, where it matters for low cutoffs).
float OneMinusExpMinus(float x)
{
    constexpr float c2 = -1.0f / 2;
    constexpr float c3 = 1.0f / 6;
    constexpr float c4 = -1.0f / 24;
    constexpr float c5 = 1.0f / 120;
    constexpr float c6 = -1.0f / 720;
    constexpr float c7 = 1.0f / 5040;
    constexpr float c8 = -1.0f / 40320;
    return x * (1.0f + x * (c2 + x * (c3 + x * (c4 + x * (c5 + x * (c6 + x * (c7 + x * c8)))))));
}

// sin(x) for x in [0, pi / 3] by its Taylor series to x^9 (worst error 4e-8).
float Sine(float x)
{
    const float x2 = x * x;
    return x * (1.0f + x2 * (-1.0f / 6 + x2 * (1.0f / 120 + x2 * (-1.0f / 5040 + x2 * (1.0f / 362880)))));
}

// tan(x) for x in [0, pi / 3] as numerator / denominator: the [5/4] Pade approximant,
// Lambert's continued fraction for the tangent cut after x^2 / 9 (relative error below
// 4e-7 over the range, far smaller towards 0).
struct Ratio
{
    float numerator;
    float denominator;
};

Ratio TangentOf(float x)
{
    const float x2 = x * x;
    return {x * (1.0f + x2 * (-1.0f / 9 + x2 * (1.0f / 945))), 1.0f + x2 * (-4.0f / 9 + x2 * (1.0f / 63))};
}

}  // namespace

void Svf::Init(float sample_rate)
{
    sample_rate_  = sample_rate > 0.0f ? sample_rate : 48000.0f;
    pi_over_rate_ = kPi / sample_rate_;
    band_state_   = 0.0f;
    low_state_    = 0.0f;
    in_           = 0.0f;
    low_          = 0.0f;
    band_         = 0.0f;
    cutoff_       = 1000.0f;
    SetRes(0.0f);
    SetDrive(0.0f);
    UpdateCoefficients();
}

void Svf::SetFreq(float freq)
{
    cutoff_  = Clamp(freq, kMinFreq, sample_rate_ * kMaxFreqRatio);
    changed_ = true;
    special_ = true;
}

void Svf::SetRes(float res)
{
    const float limited = Clamp(res, 0.0f, 1.0f);
    damp_         = Clamp(kMaxDamp * (1.0f - portable::Sqrt(portable::Sqrt(limited))), kMinDamp, kMaxDamp);
    half_damp_    = 0.5f * damp_;
    inverse_damp_ = 1.0f / damp_;
    pole_factor_  = portable::Sqrt(Clamp(1.0f - half_damp_ * half_damp_, 0.0f, 1.0f));
    changed_      = true;
    special_      = true;
}

// The double-sampled loop this filter replaced took drive x band^3 off its band state in
// each of its two passes; one step here takes both, which keeps the drive's strength.
void Svf::SetDrive(float drive)
{
    drive_ = Clamp(drive, 0.0f, 1.0f);
    cubic_ = 2.0f * drive_;
    // Up to this state the cubic takes at most the state itself away in one step.
    cubic_limit_ = cubic_ > 0.0f ? 1.0f / portable::Sqrt(cubic_) : 0.0f;
    special_     = true;
}

// Leaves the special path once nothing keeps it there: an interrupted setter costs at
// most a sample on it for nothing.
void Svf::ProcessSpecial(float in)
{
    if(changed_)
        UpdateCoefficients();
    if(drive_ > 0.0f)
    {
        ProcessDriven(in);
        return;
    }
    ProcessLinear(in);
    special_ = changed_;
}

// The saturation term is evaluated on a clipped copy of the state so that, however
// large the state, it can only pull the state towards zero, never past it. The clip is a
// minimum and a maximum, not a comparison and a branch: loud or noisy input would make
// such a branch mispredict on most samples.
void Svf::ProcessDriven(float in)
{
    ProcessLinear(in);
    const float clipped = std::fmax(std::fmin(band_state_, cubic_limit_), -cubic_limit_);
    band_state_         = Settle(band_state_ - cubic_ * clipped * clipped * clipped);
}

// Poles: where sampling the analog filter's poles s = w0 (-d/2 +- j sqrt(1 - d^2/4))
// puts them, p = r e^(+-j theta), r = exp(-d x), theta = 2 x sqrt(1 - d^2/4) with
// x = pi cutoff / sample rate: the response keeps the analog shape above the cutoff,
// where the bilinear transform would squeeze it towards the Nyquist frequency. The
// trapezoidal loop has its poles at (1 - g^2 -+ j g k ...) / (1 + g k + g^2), which gives
//   |1 + p|^2 = E = (1 + r)^2 - 4 r sin^2(theta / 2) = 4 / (1 + g k + g^2),
//   |1 - p|^2 = F = (1 - r)^2 + 4 r sin^2(theta / 2) = g^2 E,
//   g k = 2 (1 - r^2) / E,
// so its three coefficients are E / 4, sqrt(E F) / 4 and F / 4, without a division, and
// k = 2 (1 - r^2) / sqrt(E F). (1 - r = (1 - r') (1 + r'), r' = exp(-d x / 2), keeps the
// small differences exact at low cutoffs.)
//
// Outputs: the loop's high-, band- and low-pass are the analog prototype with cutoff g
// and damping k seen through the bilinear transform, at the cutoff w0 the prototype's
// frequency W = tan(x) / g: with den^2 = (1 - W^2)^2 + k^2 W^2, their gains there are
// W^2 / den, W / den and 1 / den. Mixes of them meet the analog filter's 1 / d at the
// cutoff:
//   low  = loop low + b band,                b = sqrt(den^2 / d^2 - 1) / W
//         (1 at DC, as the analog low-pass),
//   high = a loop high,                      a = den / (d W^2)
//         (the double zero at DC kept),
//   band = n loop high + c loop band,        c = sqrt(den^2 / d^2 - n^2 W^4) / W
//         with n the analog band-pass at the Nyquist frequency (the loop's band-pass
//         has a zero there, which dulls the top octave).
void Svf::UpdateCoefficients()
{
    changed_                 = false;
    const float x            = pi_over_rate_ * cutoff_;
    const float half_decay   = OneMinusExpMinus(half_damp_ * x);
    const float half_radius  = 1.0f - half_decay;
    const float one_minus_r  = half_decay * (1.0f + half_radius);
    const float r            = half_radius * half_radius;
    const float s            = Sine(pole_factor_ * x);
    const float four_r_s2    = 4.0f * r * s * s;
    const float e            = (1.0f + r) * (1.0f + r) - four_r_s2;
    const float f            = one_minus_r * one_minus_r + four_r_s2;
    const float root         = portable::Sqrt(e * f);
    band_from_state_         = 0.25f * e;
    step_                    = 0.25f * root;
    low_from_error_          = 0.25f * f;
    loop_damp_               = 2.0f * one_minus_r * (1.0f + r) / root;

    // W^2 = tan^2(x) E / F = P / Q, and 1 / W^2 = Q / P, from one division.
    const Ratio t              = TangentOf(x);
    const float p              = t.numerator * t.numerator * e;
    const float q              = t.denominator * t.denominator * f;
    const float inverse        = 1.0f / (p * q);
    const float w2             = p * p * inverse;
    const float inverse_w2     = q * q * inverse;
    const float one_minus_w2   = 1.0f - w2;
    const float den2           = one_minus_w2 * one_minus_w2 + loop_damp_ * loop_damp_ * w2;
    const float den2_over_d2   = den2 * inverse_damp_ * inverse_damp_;
    low_from_band_             = portable::Sqrt(std::fmax(den2_over_d2 - 1.0f, 0.0f) * inverse_w2);
    const float high           = portable::Sqrt(den2) * inverse_damp_ * inverse_w2;
    high_from_error_           = high;
    high_from_band_            = -high * loop_damp_;

    // The analog band-pass at the Nyquist frequency, Wn = pi / (2 x):
    // Wn / sqrt((1 - Wn^2)^2 + d^2 Wn^2), written in x to stay in range at low cutoffs.
    constexpr float kQuarterPiSquared = kPi * kPi / 4;
    const float     x2                = x * x;
    const float     offset            = x2 - kQuarterPiSquared;
    const float     nyquist           = 0.5f * kPi * x
                          / portable::Sqrt(offset * offset + damp_ * damp_ * kQuarterPiSquared * x2);
    const float band = portable::Sqrt(std::fmax(den2_over_d2 - nyquist * nyquist * w2 * w2, 0.0f) * inverse_w2);
    band_from_error_ = nyquist;
    band_from_band_  = band - nyquist * loop_damp_;
}

}  // namespace daisysp
