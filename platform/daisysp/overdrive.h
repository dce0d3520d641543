// Overdrive: a soft clipper whose pre-gain rises with the drive while its post-gain holds
// the loudness of a -6 dBFS sine steady, so drive changes tone, not level; anti-aliased.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "clamp.h"
#include "portable_math.h"

namespace daisysp
{

// The curve is the algebraic sigmoid y = x / sqrt(1 + (x / 2)^2) (the pre-gain applied to
// x): unit slope at zero, a knee with no corner, saturation towards +-2 that it approaches
// slowly, so it stays a gentle, tube-like clipper at low drive and turns a sine into a
// near-square at high drive. A -6 dBFS sine gets a third harmonic of -42 dBc at drive 0,
// -22 dBc at 0.3, -14 dBc at 0.5 and -10 dBc at full drive (a square's is -9.5 dBc).
// Only inputs beyond full scale at low drive reach the far end of the curve; the output
// is limited to full scale.
//
// Clipping makes harmonics far above the audio band, which a plain sampled curve folds
// back as inharmonic tones (-14 dBc from a 5 kHz sine at high drive). Here the curve runs
// at twice the sample rate, along the straight lines between its 2x input points, and
// each 2x output is a kernel over three half lines: the curve's means over the last
// line's second half and this line's two halves, weighted 1/4, 1/2, 1/4 (first-order
// antiderivative anti-aliasing: the mean of x / sqrt(1 + x^2) from a to b is
// (a + b) / (sqrt(1 + a^2) + sqrt(1 + b^2)), in closed form, exact and never
// ill-conditioned). What folds back at 2x is what the curve makes around 96 kHz: the
// plain mean over each line (a box one line long) lets a near-square's 15th harmonic
// at 75 kHz come back at 21 kHz at -40 dBc from drive 0.9; the kernel, with a double
// zero at 96 kHz, takes it 10 dB lower for one square root and one division more per
// line, far less than running the curve at 4x (this module's earlier design, which
// took 1.5 to 1.7 times the instructions). The rate changes are half-band filters of
// all-pass sections (polyphase IIR): one section up, whose stopband from 38.4 kHz (the
// images of tones up to 9.6 kHz) is below -41 dB; three down, flat to 23 kHz, below
// -30 dB from 25 kHz. A first-order pre-emphasis before the curve, (1 + c) / (1 + c z^-1)
// with c = 0.1 (+1.6 dB at 20 kHz), makes up for the top octave that the line mean at
// 2x and the one-section interpolator take.
//
// A 5 kHz sine at -6 dBFS keeps every inharmonic component at -90 dBc at drive 0,
// -69 dBc at 0.3, -49 dBc at 0.6 and -44 dBc at 0.9 (tones from 2 to 9 kHz: -66 dBc or
// below at 0.3, -43 dBc at 0.9); at drive 0 a quiet signal is within 0.02 dB up to
// 10 kHz, -0.25 dB at 15 kHz and -1.5 dB at 20 kHz. Partials just above 24 kHz fall in
// the decimator's transition and come back between 23 and 24 kHz, where they are least
// audible: the 5 kHz sine's fifth harmonic sets the figures above, at 23 kHz. The one
// interpolator section is where the design saves most: above 10 kHz a loud tone's image
// (48 kHz less the tone) passes it only 8 to 30 dB down and mixes with the tone in the
// curve, so a 13 kHz sine at -6 dBFS gets a component at 9 kHz of -40 dBc at drive 0.3
// (-59 dBc with the 4x design); music rarely has such levels that high up.
//
// On the Cortex-M7 a channel's sample takes about 75 instructions, Process being inlined
// where it is called.
class Overdrive
{
  public:
    // Interleaved channels one instance can serve.
    static constexpr int kMaxChannels = 2;

    // Silent filters, drive 0.5. Process then serves `channels` (1 or 2; anything else
    // is limited to that) interleaved channels: successive calls take them in turn, each
    // with its own filter memory, as the engine calls it for the left and then the right
    // sample of every frame.
    void Init(int channels = kMaxChannels);

    // Drive 0-1 (anything else, NaN included, is limited to that range): the pre-gain
    // runs from 0 dB to +40 dB (10^(2 drive)). Interpolates a small table, so it can
    // follow a modulation every sample.
    inline void SetDrive(float drive);
    float       GetDrive() const { return drive_; }

    // The next sample of the channel whose turn it is. NaN reads as silence and any
    // other input is limited to +-kInputLimit, so the filters' memory stays finite.
    // Inlined where it is called, below: the engine calls it twice a frame, and the
    // call, the return and the constants' loads would be a tenth of its work.
    [[gnu::always_inline]] inline float Process(float in);

    static constexpr float kInputLimit = 64.0f;

  private:
    // Tabulated drive steps for the pre- and post-gain.
    static constexpr int kDriveSteps = 64;

    // One channel's memory: each all-pass section keeps one value.
    struct Channel
    {
        float up;                 // interpolator from 1x to 2x: one section on one path
        float last_point;         // the last 2x input to the curve, where the next line
                                  // starts, and the pre-emphasis' last output
        float    last_root;       // sqrt(1 + last_point^2)
        float    last_half_mean;  // the curve's mean over the second half of the last line
        float    down_even[2];    // decimator from 2x to 1x: two sections on one path,
        float    down_odd;        // one on the other
        uint32_t following;       // where the channel whose turn follows starts (see current_)
        uint32_t quiet_inputs;    // silent inputs so far, for the flushes during silence
    };

    // The gains at one drive step and their change to the next one. The post-gain includes
    // the curve's x2, the decimator's halving and the loudness hold; the pre-gain the
    // curve's 1/2 and the pre-emphasis' 1 + c.
    struct Gains
    {
        float pre;
        float pre_step;
        float post;
        float post_step;
    };

    static void ClearChannel(Channel& channel);
    // The input when it is not an ordinary sample: beyond the limit, or silence (zero, the
    // tiniest numbers, NaN), during which the channel's filters end at exact zero.
    static float UnusualInput(Channel& channel, float in);
    // Sets the channel's memory values below the silence level to zero. Out of line: it
    // runs at one silent input in kFlushInterval.
    [[gnu::noinline]] static void FlushTiny(Channel& channel);

    // Where the channel whose turn it is starts, in bytes from `this`: one addition finds
    // it.
    uint32_t current_;
    float    pre_gain_;
    float    post_gain_;
    float    drive_;
    Gains    gains_[kDriveSteps + 1];  // the last one, for drive 1, changes no more
    Channel  channels_[kMaxChannels];
};

namespace overdrive_detail
{

// Half-band all-pass coefficients (Valenzuela and Constantinides' polyphase design, as in
// Laurent de Soras' HIIR), printed by halfband_coefficients.py beside overdrive.cpp.
// From 1x to 2x: one section on one path, the other a plain delay (-0.7 dB at 20 kHz,
// below -41 dB from 38.4 kHz): what matters is that the images of the signal far above
// the band (43 kHz for a 5 kHz tone) stay out of the curve.
constexpr float kUp = 0.3695302097f;
// The pre-emphasis u[n] = (1 + c) x[n] - c u[n-1].
constexpr float kEmphasis = 0.1f;
// From 2x to 1x: three sections, two on one path and one on the other; flat to 23 kHz,
// below -30 dB from 25 kHz, so that what the curve makes above 24 kHz does not fold back.
constexpr float kDownEvenFirst  = 0.2843267492f;
constexpr float kDownOdd        = 0.6955241005f;
constexpr float kDownEvenSecond = 0.9239959279f;

// Inputs below kSilence are silence: a power of two, 2^-50 (8.9e-16), so that the
// input's test is two operations with immediate constants on its bits. While the input
// is silent, the filters' memory values below it are flushed to zero: each decays by a
// constant factor per sample, so it reaches exact zero from well above the denormal
// range (1e-38), and so does the output. The flush runs at every kFlushInterval-th
// silent input, not at each: the fastest memory, the pre-emphasis', shrinks by c = 0.1
// per sample, so in 16 samples a value just above the silence level falls by 1e-16 at
// most, to 1e-31, still far from the denormal range; at 32 it would reach it.
constexpr float    kSilence       = 1.0f / static_cast<float>(1ull << 50);
constexpr uint32_t kFlushInterval = 16;
constexpr uint32_t kSilenceBits   = 0x26800000u;
constexpr uint32_t kLimitBits     = 0x42800000u;
constexpr uint32_t kInfinityBits  = 0x7F800000u;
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

// sqrt(1 + x^2), the curve's antiderivative.
inline float Root(float x)
{
    return portable::Sqrt(portable::FusedMultiplyAdd(x, x, 1.0f));
}

// One all-pass section (a + z^-1) / (1 + a z^-1) at the low rate (a first-order
// all-pass in z^2 at the high rate), in lattice form: w = x - a w[n-1], y = a w + w[n-1],
// one value of memory. The memory is negated rather than the coefficient, which lets the
// compiler use the fused multiply-subtract with the coefficient as it is.
inline float Allpass(float x, float coefficient, float& memory)
{
    const float w = portable::FusedMultiplyAdd(-memory, coefficient, x);
    const float y = portable::FusedMultiplyAdd(coefficient, w, memory);
    memory        = w;
    return y;
}

// The curve over the straight line from the last 2x point a (its root ra) to the next
// one, b, through a kernel over three half lines with weights 1/4, 1/2, 1/4: the last
// line's second half, this one's first and second halves. The mean of the curve over a
// line is (rb - ra) / (b - a), written as (a + b) / (ra + rb) so that it holds for a = b
// as well; the first half's mean is twice the whole line's less the second half's.
// Leaves b's root in ra and the second half's mean in half_mean.
inline float CurveStep(float a, float b, float& ra, float& half_mean)
{
    const float sum         = a + b;
    const float middle      = 0.5f * sum;
    const float rb          = Root(b);
    const float mean        = sum / (ra + rb);
    const float second_half = (middle + b) / (Root(middle) + rb);
    const float y           = portable::FusedMultiplyAdd(0.25f, half_mean - second_half, mean);
    ra                      = rb;
    half_mean               = second_half;
    return y;
}

}  // namespace overdrive_detail

// Inlined where it is called, as the engine sets the drive every frame while it is
// modulated.
inline void Overdrive::SetDrive(float drive)
{
    drive                 = Clamp(drive, 0.0f, 1.0f);
    drive_                = drive;
    const float  position = drive * kDriveSteps;
    const int    step     = static_cast<int>(position);
    const float  frac     = position - static_cast<float>(step);
    const Gains* gains    = gains_ + step;
    post_gain_            = portable::FusedMultiplyAdd(frac, gains->post_step, gains->post);
    pre_gain_             = portable::FusedMultiplyAdd(frac, gains->pre_step, gains->pre);
}

// Silence (zero, the tiniest numbers, NaN), or beyond the limit. From the bit pattern
// shifted left, as IsOrdinary tests it, so that the compiler reuses that shift.
inline float Overdrive::UnusualInput(Channel& channel, float in)
{
    using namespace overdrive_detail;
    uint32_t bits;
    std::memcpy(&bits, &in, sizeof bits);
    if((bits << 1) < (kSilenceBits << 1) || (bits << 1) > (kInfinityBits << 1))
    {
        if(++channel.quiet_inputs % kFlushInterval == 0)
            FlushTiny(channel);
        return 0.0f;
    }
    return bits >> 31 ? -kInputLimit : kInputLimit;
}

inline float Overdrive::Process(float in)
{
    using namespace overdrive_detail;
    Channel&    channel = *reinterpret_cast<Channel*>(reinterpret_cast<unsigned char*>(this) + current_);
    const float x       = __builtin_expect(IsOrdinary(in), 1) ? in : UnusualInput(channel, in);
    current_            = channel.following;

    // The pre-emphasis (its 1 + c in the pre-gain), then 1x to 2x: the all-pass path
    // gives the earlier new point (its section in transposed form, y = a x + s,
    // s = x - a y), the plain one the later, u itself.
    const float p0 = channel.last_point;
    const float u  = portable::FusedMultiplyAdd(-kEmphasis, p0, pre_gain_ * x);
    const float p1 = portable::FusedMultiplyAdd(kUp, u, channel.up);
    channel.up     = portable::FusedMultiplyAdd(-p1, kUp, u);

    // The curve along the lines from the last point to p1 and from p1 to u.
    float       root       = channel.last_root;
    float       half       = channel.last_half_mean;
    const float y1         = CurveStep(p0, p1, root, half);
    const float y2         = CurveStep(p1, u, root, half);
    channel.last_point     = u;
    channel.last_root      = root;
    channel.last_half_mean = half;

    // 2x to 1x: the later sample through the path of two sections, the earlier one
    // through the other, summed (the halving sits in the post-gain).
    const float even =
        Allpass(Allpass(y2, kDownEvenFirst, channel.down_even[0]), kDownEvenSecond, channel.down_even[1]);
    const float odd = Allpass(y1, kDownOdd, channel.down_odd);
    // Only inputs beyond full scale at low drive reach the curve's far end (+-2); the
    // limit keeps the output within full scale for any input, as a clipper's should.
    return Clamp(post_gain_ * (even + odd), -1.0f, 1.0f);
}

}  // namespace daisysp
