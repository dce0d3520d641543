#include "overdrive.h"

#include <cmath>
#include <cstring>

#include "clamp.h"
#include "portable_math.h"

namespace daisysp
{
namespace
{

// Half-band all-pass coefficients (Valenzuela and Constantinides' polyphase design, as in
// Laurent de Soras' HIIR), printed by halfband_coefficients.py beside this file; in each,
// the even-indexed ones form one path, the odd ones the other.
// From 1x to 2x: two sections with a wide transition (-0.07 dB at 20 kHz, -0.6 dB at
// 22 kHz), which is all the interpolation needs: what matters is that the images of the
// signal far above the band (43 kHz for a 5 kHz tone, -46 dB) stay out of the curve.
constexpr float kUpHalfBand[2] = {0.1803360345f, 0.6467817180f};
// From 2x to 1x: three sections, transition from 22 kHz to 26 kHz at 96 kHz.
constexpr float kDownHalfBand[3] = {0.2843267492f, 0.6955241005f, 0.9239959279f};
// The decimator sums its two paths.
constexpr float kDecimatorGain = 0.5f;

// The curve's input is the pre-gained signal over kCurveScale, its output times
// kCurveScale: unit slope at zero and +-kCurveScale as its limit.
constexpr float kCurveScale = 2.0f;
// Pre-gain 10^(2 d) = 2^(2 log2(10) d): 0 dB at drive 0, +40 dB at drive 1.
constexpr float kPreGainOctaves = 2.0f * 3.3219280949f;
// The reference whose loudness the post-gain holds: a sine at -6 dBFS.
constexpr float kReferenceAmplitude = 0.5f;
constexpr int   kQuadraturePoints   = 256;
constexpr float kHalfPi             = 1.5707963268f;
// Inputs below this are silence. While the input is silent, the filters' memory values
// below it are flushed to zero: each decays by a constant factor per sample, so it
// reaches exact zero from well above the denormal range (1e-38), and so does the output.
// The flush runs at every kFlushInterval-th silent input, not at each: the fastest
// section's memory shrinks by its coefficient, 0.18, per sample, so in 16 samples a
// value just above the silence level falls by 1e-12 at most, to 1e-27, still far from
// the denormal range; at 32 it could reach it. A power of two (2^-50, 8.9e-16), so that
// the input's test is two immediate operations on its bits.
constexpr float    kSilence       = 1.0f / static_cast<float>(1ull << 50);
constexpr uint32_t kSilenceBits   = 0x26800000u;
constexpr uint32_t kLimitBits     = 0x42800000u;
constexpr uint32_t kFlushInterval = 16;
constexpr float    kOutputLimit   = 1.0f;
static_assert(Overdrive::kInputLimit == 64.0f, "kLimitBits holds 64's bits");

// kSilence <= |in| <= kInputLimit, false for NaN: shifted left by one, the bit pattern
// loses its sign, and less the silence's it is within the span up to the limit's only
// for magnitudes in that range.
inline bool IsOrdinary(float in)
{
    uint32_t bits;
    std::memcpy(&bits, &in, sizeof bits);
    return (bits << 1) - (kSilenceBits << 1) <= (kLimitBits << 1) - (kSilenceBits << 1);
}

inline void FlushTiny(float& value)
{
    value = std::fabs(value) < kSilence ? 0.0f : value;
}

float Curve(float u)
{
    return u / portable::Sqrt(1.0f + u * u);
}

// sqrt(1 + x^2), the curve's antiderivative.
inline float Root(float x)
{
    return portable::Sqrt(std::fmaf(x, x, 1.0f));
}

// One all-pass section (a + z^-1) / (1 + a z^-1) at the low rate (a first-order
// all-pass in z^2 at the high rate), in transposed form: one value of memory. The
// memory's update negates y rather than the coefficient, which lets the compiler use the
// fused multiply-subtract with the coefficient as it is.
inline float Allpass(float x, float coefficient, float& memory)
{
    const float y = std::fmaf(coefficient, x, memory);
    memory        = std::fmaf(-y, coefficient, x);
    return y;
}

// The curve over the straight line from the last 2x point a (its root ra) to the next
// one, b: the mean over the line and the mean over its second half, from which a kernel
// over three half lines follows, weights 1/4, 1/2, 1/4 (the previous line's second half,
// this one's first and second halves): (rb - ra) / (b - a) is the mean of the curve over
// the line, written as (a + b) / (ra + rb) so it holds for a = b as well. Leaves b's root
// in ra and the second half's mean in half_mean.
inline float CurveStep(float a, float b, float& ra, float& half_mean)
{
    const float sum         = a + b;
    const float middle      = 0.5f * sum;
    const float rb          = Root(b);
    const float mean        = sum / (ra + rb);
    const float second_half = (middle + b) / (Root(middle) + rb);
    // (1/4) previous second half + (1/2) first half + (1/4) second half, with the first
    // half's mean 2 mean - second half.
    const float y = std::fmaf(0.25f, half_mean - second_half, mean);
    ra            = rb;
    half_mean     = second_half;
    return y;
}

}  // namespace

void Overdrive::ClearChannel(Channel& channel)
{
    const uint32_t following = channel.following;
    channel                  = Channel{};
    channel.following        = following;
    channel.last_root        = 1.0f;
}

[[gnu::always_inline]] inline float Overdrive::UnusualInput(Channel& channel, float in)
{
    if(std::fabs(in) > kInputLimit)
        return in > 0.0f ? kInputLimit : -kInputLimit;
    if(++channel.quiet_inputs % kFlushInterval != 0)
        return 0.0f;
    // Field by field: no list of addresses, which would take stack space on every call.
    FlushTiny(channel.up_even);
    FlushTiny(channel.up_odd);
    FlushTiny(channel.last_point);
    FlushTiny(channel.last_half_mean);
    FlushTiny(channel.down_even[0]);
    FlushTiny(channel.down_even[1]);
    FlushTiny(channel.down_odd);
    return 0.0f;
}

// Set-up, run once: optimised for size, which takes the inlined curve and elementary
// functions' copies down by some 80 bytes of the board's flash.
[[gnu::cold]] void Overdrive::Init(int channels)
{
    const int count = channels < 1 ? 1 : (channels > kMaxChannels ? kMaxChannels : channels);
    current_        = 0;
    for(int i = 0; i < kMaxChannels; ++i)
    {
        channels_[i].following = static_cast<uint32_t>((i + 1) % count * sizeof(Channel));
        ClearChannel(channels_[i]);
    }
    // The post-gain brings the RMS of the curved reference sine back to the RMS of the
    // reference itself. The mean squares come by midpoint quadrature over a quarter period
    // (the curve is odd, so one quarter holds the whole mean square), every drive step at
    // once, so each point's sine is computed once.
    float pre[kDriveSteps + 1];
    float mean_square[kDriveSteps + 1];
    for(int i = 0; i <= kDriveSteps; ++i)
    {
        pre[i]         = portable::Exp2(kPreGainOctaves * static_cast<float>(i) / kDriveSteps);
        mean_square[i] = 0.0f;
    }
    for(int k = 0; k < kQuadraturePoints; ++k)
    {
        const float phase = kHalfPi * (static_cast<float>(k) + 0.5f) / kQuadraturePoints;
        const float x     = kReferenceAmplitude * portable::Sin(phase);
        for(int i = 0; i <= kDriveSteps; ++i)
        {
            const float y = kCurveScale * Curve(pre[i] * x / kCurveScale);
            mean_square[i] += y * y / kQuadraturePoints;
        }
    }
    const float reference_rms = kReferenceAmplitude * 0.7071067812f;
    for(int i = 0; i <= kDriveSteps; ++i)
    {
        gains_[i].pre  = pre[i] / kCurveScale;
        gains_[i].post = reference_rms / portable::Sqrt(mean_square[i]) * kCurveScale * kDecimatorGain;
    }
    for(int i = 0; i <= kDriveSteps; ++i)
    {
        const Gains& next   = gains_[i < kDriveSteps ? i + 1 : i];
        gains_[i].pre_step  = next.pre - gains_[i].pre;
        gains_[i].post_step = next.post - gains_[i].post;
    }
    SetDrive(0.5f);
}

void Overdrive::SetDrive(float drive)
{
    drive                 = Clamp(drive, 0.0f, 1.0f);
    drive_                = drive;
    const float  position = drive * kDriveSteps;
    const int    step     = static_cast<int>(position);
    const float  frac     = position - static_cast<float>(step);
    const Gains& gains    = gains_[step];
    pre_gain_             = std::fmaf(frac, gains.pre_step, gains.pre);
    post_gain_            = std::fmaf(frac, gains.post_step, gains.post);
}

[[gnu::optimize("no-schedule-insns")]] float Overdrive::Process(float in)
{
    Channel& channel = *reinterpret_cast<Channel*>(reinterpret_cast<unsigned char*>(channels_) + current_);
    current_         = channel.following;
    const float x    = __builtin_expect(IsOrdinary(in), 1) ? in : UnusualInput(channel, in);
    // 1x to 2x: the two paths give the two new points, earlier one first.
    const float u  = pre_gain_ * x;
    const float p1 = Allpass(u, kUpHalfBand[0], channel.up_even);
    const float p2 = Allpass(u, kUpHalfBand[1], channel.up_odd);

    // The curve along the lines from the last point to p1 and from p1 to p2.
    const float p0   = channel.last_point;
    float       root = channel.last_root;
    float       half = channel.last_half_mean;
    const float y1   = CurveStep(p0, p1, root, half);
    const float y2   = CurveStep(p1, p2, root, half);
    channel.last_point     = p2;
    channel.last_root      = root;
    channel.last_half_mean = half;

    // 2x to 1x: the later sample through the path of two sections, the earlier one
    // through the other, summed (the halving sits in the post-gain).
    const float even = Allpass(Allpass(y2, kDownHalfBand[0], channel.down_even[0]), kDownHalfBand[2],
                               channel.down_even[1]);
    const float odd  = Allpass(y1, kDownHalfBand[1], channel.down_odd);
    // Only inputs beyond full scale at low drive reach the curve's far end (+-2); the
    // limit keeps the output within full scale for any input, as a clipper's should.
    return Clamp(post_gain_ * (even + odd), -kOutputLimit, kOutputLimit);
}

}  // namespace daisysp
