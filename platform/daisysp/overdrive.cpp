#include "overdrive.h"

#include <cmath>
#include <initializer_list>

#include "clamp.h"
#include "portable_math.h"

namespace daisysp
{
namespace
{

// Half-band all-pass coefficients (Valenzuela and Constantinides' polyphase design, as in
// Laurent de Soras' HIIR), printed by halfband_coefficients.py beside this file; in each,
// the even-indexed ones form one path, the odd ones the other. From 2x to 1x: four sections, transition from 22 kHz to 26 kHz at 96 kHz,
// stopband below -40 dB, so that what the curve makes above 24 kHz does not fold back.
constexpr float kHalfBand[4] = {0.1865419299f, 0.5323494423f, 0.7902005964f, 0.9416750596f};
// From 1x to 2x: two sections with a wide transition (-0.07 dB at 20 kHz, -0.6 dB at
// 22 kHz), which is all the interpolation needs: what matters is that the images of the
// signal far above the band (43 kHz for a 5 kHz tone, -46 dB) stay out of the curve.
// Four sharp sections would do worse, for twice the work.
constexpr float kUpHalfBand[2] = {0.1803360345f, 0.6467817180f};
// From 4x to 2x the band to keep is a quarter of the rate, so one section suffices:
// transition from 24 kHz to 72 kHz at 192 kHz, stopband below -21 dB, which is ample for
// what the curve leaves there.
constexpr float kWideHalfBand = 0.5059969580f;
// Each half-band decimator averages its two paths: one half per stage.
constexpr float kDecimatorGain = 0.25f;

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
// the denormal range; at 32 it could reach it.
constexpr float    kSilence       = 1e-15f;
constexpr uint32_t kFlushInterval = 16;
constexpr float    kOutputLimit   = 1.0f;

inline void FlushTiny(float& value)
{
    value = std::fabs(value) < kSilence ? 0.0f : value;
}

float Curve(float u)
{
    return u / portable::Sqrt(1.0f + u * u);
}

// One all-pass section at the low rate, y = a (x - y[n-1]) + x[n-1]: a first-order
// all-pass in z^2 at the high rate.
inline float Allpass(float x, float coefficient, float& last_in, float& last_out)
{
    const float y = (x - last_out) * coefficient + last_in;
    last_in       = x;
    last_out      = y;
    return y;
}

// Two sections in series. The first one's last output is the second one's last input, so
// three values hold both.
inline float AllpassPair(float x, float first, float second, float (&memory)[3])
{
    const float y = (x - memory[1]) * first + memory[0];
    const float z = (y - memory[2]) * second + memory[1];
    memory[0]     = x;
    memory[1]     = y;
    memory[2]     = z;
    return z;
}

// The curve's mean over the straight line from a to b, given ra = sqrt(1 + a^2) and
// rb = sqrt(1 + b^2): (rb - ra) / (b - a) with the difference of roots rewritten as
// (b^2 - a^2) / (rb + ra), so it holds for a = b as well.
inline float LineMean(float a, float b, float ra, float rb)
{
    return (a + b) / (ra + rb);
}

}  // namespace

void Overdrive::ClearChannel(Channel& channel)
{
    channel           = Channel{};
    channel.last_root = 1.0f;
}

float Overdrive::UnusualInput(Channel& channel, float in)
{
    if(std::fabs(in) > kInputLimit)
        return in > 0.0f ? kInputLimit : -kInputLimit;
    if(++channel.quiet_inputs % kFlushInterval != 0)
        return 0.0f;
    for(float* memory : {channel.up_even, channel.up_odd, channel.first_down_memory})
    {
        FlushTiny(memory[0]);
        FlushTiny(memory[1]);
    }
    for(float* memory : {channel.down_even.memory, channel.down_odd.memory})
    {
        FlushTiny(memory[0]);
        FlushTiny(memory[1]);
        FlushTiny(memory[2]);
    }
    FlushTiny(channel.last_in);
    return 0.0f;
}

// Set-up, run once: optimised for size, which takes the inlined curve and elementary
// functions' copies down by some 80 bytes of the board's flash.
[[gnu::cold]] void Overdrive::Init(int channels)
{
    const int count = channels < 1 ? 1 : (channels > kMaxChannels ? kMaxChannels : channels);
    channel_mask_   = static_cast<uint32_t>(count - 1);
    next_channel_   = 0;
    for(Channel& channel : channels_)
        ClearChannel(channel);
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
    pre_gain_             = gains.pre + frac * gains.pre_step;
    post_gain_            = gains.post + frac * gains.post_step;
}

float Overdrive::Process(float in)
{
    Channel& channel = channels_[next_channel_];
    next_channel_    = (next_channel_ + 1) & channel_mask_;

    const float magnitude = std::fabs(in);
    const float x = magnitude >= kSilence && magnitude <= kInputLimit ? in : UnusualInput(channel, in);

    // 1x to 2x: the two paths give the two new samples, earlier one first.
    const float u  = pre_gain_ * x;
    const float p1 = Allpass(u, kUpHalfBand[0], channel.up_even[0], channel.up_even[1]);
    const float p2 = Allpass(u, kUpHalfBand[1], channel.up_odd[0], channel.up_odd[1]);

    // 2x to 4x along straight lines: the midpoints, and the curve's mean over each half.
    const float p0    = channel.last_in;
    const float m1    = 0.5f * (p0 + p1);
    const float m2    = 0.5f * (p1 + p2);
    const float r0    = channel.last_root;
    const float r1    = portable::Sqrt(1.0f + m1 * m1);
    const float r2    = portable::Sqrt(1.0f + p1 * p1);
    const float r3    = portable::Sqrt(1.0f + m2 * m2);
    const float r4    = portable::Sqrt(1.0f + p2 * p2);
    const float y1    = LineMean(p0, m1, r0, r1);
    const float y2    = LineMean(m1, p1, r1, r2);
    const float y3    = LineMean(p1, m2, r2, r3);
    const float y4    = LineMean(m2, p2, r3, r4);
    channel.last_in   = p2;
    channel.last_root = r4;

    // 4x to 2x, then 2x to 1x: each pair's later sample through the all-pass path, the
    // earlier one through the other path (no section, or two), summed. The two stages'
    // halving of the sums sits in the post-gain.
    float*      first = channel.first_down_memory;
    const float q1    = Allpass(y2, kWideHalfBand, first[0], first[1]) + y1;
    const float q2    = Allpass(y4, kWideHalfBand, first[0], first[1]) + y3;
    const float even  = AllpassPair(q2, kHalfBand[0], kHalfBand[2], channel.down_even.memory);
    const float odd   = AllpassPair(q1, kHalfBand[1], kHalfBand[3], channel.down_odd.memory);
    // Only inputs beyond full scale at low drive reach the curve's far end (+-2); the
    // limit keeps the output within full scale for any input, as a clipper's should.
    return Clamp(post_gain_ * (even + odd), -kOutputLimit, kOutputLimit);
}

}  // namespace daisysp
