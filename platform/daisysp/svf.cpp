#include "svf.h"

#include <cmath>
#include <limits>

#include "clamp.h"
#include "portable_math.h"

namespace daisysp
{
namespace
{

constexpr float kPi        = 3.14159265358979f;
constexpr float kTwoOverPi = 0.636619772367581f;
// The cutoff's limit as the angle x = pi cutoff / sample rate.
constexpr float kMaxAngle = kPi * Svf::kMaxFreqRatio;
// Damping (1 / Q) 2 (1 - res^(1/4)), from no peak at resonance 0 to a sharp one that
// still decays, 0.02: the resonance is limited to 0.99^4, whose damping that is.
constexpr float kMaxRes = 0.99f * 0.99f * 0.99f * 0.99f;

// The pole placement below needs no more than a few percent: it shapes the
// response away from the cutoff, while the output mixes set the gain at the cutoff from
// the loop's actual coefficients. Only the cutoff's own tangent decides where that is.

// Half of 1 - exp(-y) for y in [0, pi / 3], from the [1/1] Pade approximant of exp(-y),
// 1 - exp(-y) = 2 y / (2 + y): relative error 0.7 % at a 5 kHz cutoff at resonance 0
// (y = 0.33), 6 % at the top, and far smaller towards 0, where low cutoffs need it.
float HalfOneMinusExpMinus(float y)
{
    return y / (2.0f + y);
}

// sin^2(t) from a = t^2, t in [0, pi / 3]: the Taylor series to t^6,
// t^2 - t^4 / 3 + 2 t^6 / 45 = a (1 - a (1/3 - 2/45 a)) (relative error below 6e-3).
float SineSquared(float a)
{
    return a * (1.0f - a * (1.0f / 3 - (2.0f / 45) * a));
}

// tan(x) for x in [0, pi / 3] as numerator / denominator, x (15 - x^2) / (15 - 6 x^2):
// the [3/2] Pade approximant, Lambert's continued fraction for the tangent cut after
// x^2 / 5. Relative error 6e-5 at 10 kHz of 48 kHz, 2e-3 at the top (where it moves the
// cutoff by less than 0.1 %), far smaller towards 0.
struct Ratio
{
    float numerator;
    float denominator;
};

Ratio TangentOf(float x, float x2)
{
    return {x * (15.0f - x2), 15.0f - 6.0f * x2};
}

uint32_t BitsOf(float x)
{
    uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

}  // namespace

Svf::Record Svf::last_;

void Svf::Init(float sample_rate)
{
    const bool  usable = sample_rate > 0.0f && sample_rate < std::numeric_limits<float>::infinity();
    const float rate   = usable ? sample_rate : 48000.0f;
    inputs_            = {kPi / rate, 1000.0f, 0.0f};
    Compute(inputs_, c_);
    path_.changed      = 0;
    half_band_state_   = 0.0f;
    low_state_         = 0.0f;
    error_             = 0.0f;
    low_               = 0.0f;
    band_              = 0.0f;
    SetDrive(0.0f);
}

// Each sample takes 2 drive x state^3 off the band state: the strength of a double-
// sampled state-variable loop that takes drive x band^3 in each of its two passes, the
// usual form of this saturation. Off the halved state that is 8 drive x (state / 2)^3.
void Svf::SetDrive(float drive)
{
    const float whole = 2.0f * Clamp(drive, 0.0f, 1.0f);
    cubic_            = 4.0f * whole;
    // Up to this state the cubic takes at most the state itself away in one step.
    cubic_limit_ = whole > 0.0f ? 0.5f / portable::Sqrt(whole) : 0.0f;
    std::atomic_signal_fence(std::memory_order_release);
    path_.driven = whole > 0.0f;
}

// The saturation term is evaluated on a clipped copy of the state so that, however
// large the state, it can only pull the state towards zero, never past it. The clip is a
// minimum and a maximum, not a comparison and a branch: loud or noisy input would make
// such a branch mispredict on most samples.
void Svf::ProcessDriven(float in)
{
    ProcessLinear(in);
    const float clipped = std::fmax(std::fmin(half_band_state_, cubic_limit_), -cubic_limit_);
    half_band_state_    = Settle(half_band_state_ - cubic_ * clipped * clipped * clipped);
}

void Svf::TakeUpInputs()
{
    path_.changed         = 0;
    const uint32_t differ = (BitsOf(last_.inputs.pi_over_rate) ^ BitsOf(inputs_.pi_over_rate))
                            | (BitsOf(last_.inputs.cutoff) ^ BitsOf(inputs_.cutoff))
                            | (BitsOf(last_.inputs.res) ^ BitsOf(inputs_.res));
    if(differ == 0)
    {
        c_ = last_.coefficients;
        return;
    }
    Compute(inputs_, c_);
    last_.coefficients = c_;
    last_.inputs       = inputs_;
}

// Poles: where sampling the analog filter's poles s = w0 (-d/2 +- j sqrt(1 - d^2/4))
// puts them, p = r e^(+-j theta), r = exp(-d x), theta = 2 x sqrt(1 - d^2/4) with
// x = pi cutoff / sample rate: the response keeps the analog shape above the cutoff,
// where the bilinear transform would squeeze it towards the Nyquist frequency (an
// octave above a 5 kHz cutoff the low-pass would lie 1.7 to 2.7 dB low). A trapezoidal
// loop with gain g and damping k has its poles where
//   |1 + p|^2 / 4 = E = ((1 + r) / 2)^2 - r sin^2(theta / 2) = 1 / (1 + g k + g^2),
//   |1 - p|^2 / 4 = F = ((1 - r) / 2)^2 + r sin^2(theta / 2) = g^2 E,
//   g k = (1 - r^2) / (2 E),
// so its coefficients are E, sqrt(E F) and g = F / sqrt(E F), with
// k = (1 - r) (1 + r) / (2 sqrt(E F)). (1 - r = (1 - r') (1 + r'), r' = exp(-d x / 2),
// keeps the small differences exact at low cutoffs.)
//
// Outputs: the loop's high-, band- and low-pass are an analog prototype with cutoff g
// and damping k seen through the bilinear transform; at the cutoff the prototype's
// frequency is W = tan(x) / g, and with den^2 = (1 - W^2)^2 + k^2 W^2 their gains there
// are W^2 / den, W / den and 1 / den. Mixes of them meet the analog filter's 1 / d at
// the cutoff:
//   low  = loop low + b band,    b = sqrt(den^2 / d^2 - 1) / W   (1 at DC),
//   high = a loop high,          a = den / (d W^2)   (the double zero at DC kept),
//   band = n loop high + c band, c = sqrt(den^2 / d^2 - n^2 W^4) / W,
// n the analog band-pass at the Nyquist frequency (the loop's band-pass has a zero
// there, which would dull its top octave). The gains at the cutoff come from the loop's
// actual g and k, so the pole placement's approximations shape only the response away
// from it.
void Svf::Compute(const Inputs& inputs, Coefficients& c)
{
    const float x = Clamp(inputs.cutoff * inputs.pi_over_rate, kMinFreq * inputs.pi_over_rate, kMaxAngle);
    // Half the damping d aimed at, h = d / 2 = 1 - res^(1/4).
    const float h  = 1.0f - portable::Sqrt(portable::Sqrt(Clamp(inputs.res, 0.0f, kMaxRes)));
    const float h2 = h * h;
    const float x2 = x * x;

    // q = (1 - r') / 2, so (1 - r) / 2 = 2 q (1 - q).
    const float q                = HalfOneMinusExpMinus(h * x);
    const float half_one_minus_r = (q + q) * (1.0f - q);
    const float one_minus_r      = half_one_minus_r + half_one_minus_r;
    const float half_one_plus_r  = 1.0f - half_one_minus_r;
    // (theta / 2)^2 = x^2 (1 - d^2 / 4).
    const float r_s2      = (1.0f - one_minus_r) * SineSquared((1.0f - h2) * x2);
    const float e         = half_one_plus_r * half_one_plus_r - r_s2;
    const float f         = half_one_minus_r * half_one_minus_r + r_s2;
    const float root      = portable::Sqrt(e * f);
    const float inverse   = 1.0f / root;
    const float gain      = f * inverse;
    const float loop_damp = one_minus_r * half_one_plus_r * inverse;

    // W = tan(x) / g and u = 1 / W. The squared gains below, divided by W^2, share
    // den^2 / (d^2 W^2) = ((u - W)^2 + k^2) / d^2.
    const Ratio t      = TangentOf(x, x2);
    const float scaled = t.denominator * gain;
    const float w      = t.numerator / scaled;
    const float u      = scaled / t.numerator;
    const float u_less = u - w;
    const float shared = (u_less * u_less + loop_damp * loop_damp) * (0.25f / h2);

    // The analog band-pass at the Nyquist frequency, Wn = 1 / v with v = 2 cutoff / rate,
    // Wn / sqrt((1 - Wn^2)^2 + d^2 Wn^2) = v / sqrt(1 + v^2 (d^2 - 2 + v^2)), taken as
    // v / (1 + v^2 (d^2 - 2) / 2): exact at dampings 0 and 2, at most 9 % high between
    // (at the top cutoff), which only shapes the band-pass's top octave there.
    const float v              = kTwoOverPi * x;
    const float nyquist        = v / (1.0f + v * v * (h2 + h2 - 1.0f));
    const float high_from_band = loop_damp + gain;
    const float nyquist_w      = nyquist * w;

    c.band_from_state      = e + e;
    c.band_from_error_loop = root;
    c.twice_gain           = gain + gain;
    // (Both square roots' arguments are positive but for rounding at low cutoffs.)
    c.low_from_band   = gain + portable::Sqrt(std::fabs(shared - u * u));
    c.high_gain       = portable::Sqrt(shared) * u;
    c.high_from_band  = high_from_band;
    c.band_from_error = nyquist;
    c.band_from_band =
        portable::Sqrt(std::fabs(shared - nyquist_w * nyquist_w)) - nyquist * high_from_band;
}

}  // namespace daisysp
