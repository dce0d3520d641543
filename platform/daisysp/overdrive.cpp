#include "overdrive.h"

#include <cmath>
#include <initializer_list>

#include "portable_math.h"

namespace daisysp
{
namespace
{

// The decimator sums its two paths; the kernel over the line means, (1 + z^-1)^2, has a
// gain of 4.
constexpr float kDecimatorGain = 0.5f;
constexpr float kKernelGain    = 4.0f;

// The curve's input is the pre-gained signal over kCurveScale, its output times
// kCurveScale: unit slope at zero and +-kCurveScale as its limit.
constexpr float kCurveScale = 2.0f;
// Pre-gain 10^(2 d) = 2^(2 log2(10) d): 0 dB at drive 0, +40 dB at drive 1.
constexpr float kPreGainOctaves = 2.0f * 3.3219280949f;
// The reference whose loudness the post-gain holds: a sine at -6 dBFS.
constexpr float kReferenceAmplitude = 0.5f;
constexpr int   kQuadraturePoints   = 256;
constexpr float kHalfPi             = 1.5707963268f;

float Curve(float u)
{
    return u / portable::Sqrt(1.0f + u * u);
}

}  // namespace

void Overdrive::ClearChannel(Channel& channel)
{
    const uint32_t following = channel.following;
    channel                  = Channel{};
    channel.following        = following;
    channel.last_root        = 1.0f;
}

// Set-up, run once: optimised for size, which takes the inlined curve and elementary
// functions' copies down by some 80 bytes of the board's flash.
[[gnu::cold]] void Overdrive::Init(int channels)
{
    const int  count  = channels < 1 ? 1 : (channels > kMaxChannels ? kMaxChannels : channels);
    const auto offset = [this](int channel) {
        return static_cast<uint32_t>(reinterpret_cast<unsigned char*>(&channels_[channel])
                                     - reinterpret_cast<unsigned char*>(this));
    };
    current_ = offset(0);
    for(int i = 0; i < kMaxChannels; ++i)
    {
        channels_[i].following = offset((i + 1) % count);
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
        gains_[i].pre = pre[i] * (1.0f + overdrive_detail::kEmphasis) / kCurveScale;
        gains_[i].post =
            reference_rms / portable::Sqrt(mean_square[i]) * kCurveScale * kDecimatorGain / kKernelGain;
    }
    for(int i = 0; i <= kDriveSteps; ++i)
    {
        const Gains& next   = gains_[i < kDriveSteps ? i + 1 : i];
        gains_[i].pre_step  = next.pre - gains_[i].pre;
        gains_[i].post_step = next.post - gains_[i].post;
    }
    SetDrive(0.5f);
}

}  // namespace daisysp
