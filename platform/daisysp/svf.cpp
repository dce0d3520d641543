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

// sin(x) for x in [0, pi / 6] by its Taylor series to x^7 (worst error 8e-9).
float SineOfSmall(float x)
{
    const float x2 = x * x;
    return x * (1.0f + x2 * (-1.0f / 6 + x2 * (1.0f / 120 - x2 * (1.0f / 5040))));
}

}  // namespace

void Svf::Init(float sample_rate)
{
    sample_rate_  = sample_rate > 0.0f ? sample_rate : 48000.0f;
    pi_over_rate_ = kPi / sample_rate_;
    low_          = 0.0f;
    band_         = 0.0f;
    high_         = 0.0f;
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
    const float damp = Clamp(kMaxDamp * (1.0f - portable::Sqrt(portable::Sqrt(limited))), kMinDamp, kMaxDamp);
    half_damp_       = 0.5f * damp;
    pole_factor_     = portable::Sqrt(Clamp(1.0f - half_damp_ * half_damp_, 0.0f, 1.0f));
    changed_         = true;
    special_         = true;
}

void Svf::SetDrive(float drive)
{
    drive_ = Clamp(drive, 0.0f, 1.0f);
    // Up to this state the cubic takes at most the state itself away in one pass.
    drive_limit_ = drive_ > 0.0f ? 1.0f / portable::Sqrt(drive_) : 0.0f;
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
    for(int pass = 0; pass < 2; ++pass)
    {
        low_ += freq_ * band_;
        high_               = in - damp_ * band_ - low_;
        const float clipped = std::fmax(std::fmin(band_, drive_limit_), -drive_limit_);
        band_ += freq_ * high_ - drive_ * clipped * clipped * clipped;
    }
    low_  = Settle(low_);
    band_ = Settle(band_);
}

// The coefficients place the poles of one pass where sampling the analog filter's poles
// s = w0 (-d/2 +- j sqrt(1 - d^2/4)) at twice the sample rate puts them: radius
// r = exp(-d w / 2), angle theta = w sqrt(1 - d^2/4), w = w0 / (2 fs). A pass's
// characteristic polynomial z^2 - (2 - f^2 - f q) z + (1 - f q) then gives
//   f q = 1 - r^2,   f^2 = 1 + r^2 - 2 r cos(theta) = (1 - r)^2 + 4 r sin^2(theta / 2),
// the last form free of the cancellation that ruins 1 + r^2 - 2 r cos(theta) in float at
// low cutoffs. With the poles in place the low-pass follows the analog response within
// 1 dB at the cutoff up to 10 kHz (the plain f = 2 sin(pi fc / 2 fs) with q = d lets the
// damping drift and is 1.3 dB low there). The poles lie inside the unit circle for every
// cutoff and damping, so the loop is stable without a further limit.
//
// One pass maps (low, band) with input x to
//   low1 = low + f band,  band1 = band + f (x - low) - f (f + q) band = band + f e - P band,
// e = x - low, P = f (f + q) = f^2 + f q, g = 1 - P; its high-pass is e - (f + q) band.
// Two passes compose to
//   low2  = low  + f^2 e + f (1 + g) band
//   band2 = band + f (1 + g) e + (g^2 - 1 - f^2) band,   g^2 - 1 = -P (2 - P)
//   high2 = g e - (f + (f + q) g) band,                   (f + q) = P / f
// each written as a change, so no coefficient is a rounded 1 - small.
void Svf::UpdateCoefficients()
{
    changed_                = false;
    const float w           = pi_over_rate_ * cutoff_;
    const float one_minus_r = OneMinusExpMinus(half_damp_ * w);
    const float r           = 1.0f - one_minus_r;
    const float s           = SineOfSmall(0.5f * pole_factor_ * w);
    const float f_squared   = one_minus_r * one_minus_r + 4.0f * r * s * s;
    const float f_times_q   = one_minus_r * (1.0f + r);
    const float inverse_f   = 1.0f / portable::Sqrt(f_squared);
    freq_                   = f_squared * inverse_f;
    damp_                   = f_times_q * inverse_f;
    const float p           = f_squared + f_times_q;
    const float g           = 1.0f - p;
    step_.low_from_error    = f_squared;
    step_.low_from_band     = freq_ * (2.0f - p);
    step_.band_from_band    = -p * (2.0f - p) - f_squared;
    step_.high_from_error   = g;
    step_.high_from_band    = (f_squared + p * g) * inverse_f;
}

}  // namespace daisysp
