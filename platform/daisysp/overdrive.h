// Overdrive: a soft clipper whose pre-gain rises with the drive while its post-gain holds
// the loudness of a -6 dBFS sine steady, so drive changes tone, not level; anti-aliased.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>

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
// at twice the sample rate, along the straight lines between its 2x input points: each
// line gives the curve's mean over it (first-order antiderivative anti-aliasing: the mean
// of x / sqrt(1 + x^2) from a to b is (a + b) / (sqrt(1 + a^2) + sqrt(1 + b^2)), in
// closed form, exact and never ill-conditioned), one square root and one division per
// line, far less than running the curve at 4x (this module's earlier design, which took
// 1.5 to 1.7 times the instructions). The means then pass (1 + z^-1)^2 / 4 at 2x, which
// makes the kernel three lines wide, weighted 1/4, 1/2, 1/4. What folds back at 2x is
// what the curve makes around 96 kHz: with the plain means a near-square's 15th harmonic
// at 75 kHz comes back at 21 kHz at -40 dBc from drive 0.9. The (1 + z^-1)^2 takes the
// top octave down after the curve (4 dB at 20 kHz, 2 dB at 15 kHz), folded partials with
// it, and a first-order pre-emphasis before the curve, (1 + c) / (1 + c z^-1) with
// c = 0.35 (+5.5 dB at 20 kHz, which also makes up for the interpolator's loss), gives it
// back to the signal: the folded partials end up lower against the tone, and the
// harmonics that the curve makes in the top octave come out darker than a linear signal
// by the same 2 to 4 dB. (The means over half lines weighted 1/4, 1/2, 1/4 that this
// module used before cost two square roots and two divisions more a sample and left
// higher aliases of a 5 kHz tone.) The rate changes are half-band filters of all-pass
// sections (polyphase IIR): one section up, whose stopband from 38.4 kHz (the images of
// tones up to 9.6 kHz) is below -41 dB; three down, flat to 23 kHz, below -30 dB from
// 25 kHz.
//
// A 5 kHz sine at -6 dBFS keeps every inharmonic component at -90 dBc at drive 0,
// -77 dBc at 0.3, -58 dBc at 0.6 and -43 dBc at 0.9 (tones from 2 to 9 kHz in 250 Hz
// steps: -48 dBc or below at 0.3, -37 dBc at 0.9, from partials that fall just below
// 24 kHz; a 9 kHz tone at 0.9: -38 dBc at 15 kHz); at drive 0 a quiet signal is within
// 0.03 dB up to 10 kHz, -0.04 dB at 15 kHz and -1.2 dB at 20 kHz. Partials just above
// 24 kHz fall in the decimator's transition and come back between 23 and 24 kHz, where
// they are least audible. The one interpolator section is where the design saves most:
// above 10 kHz a loud tone's image (48 kHz less the tone) passes it only 8 to 30 dB down
// and mixes with the tone in the curve, so a 13 kHz sine at -6 dBFS gets a component at
// 9 kHz of -39 dBc at drive 0.3 (-59 dBc with the 4x design); music rarely has such
// levels that high up.
//
// On the Cortex-M7 a channel's sample takes about 60 instructions, Process being inlined
// where it is called (81 with SetDrive and a loop around them).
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
    float       GetDrive() const { return drive_steps_ / kDriveSteps; }

    // The next sample of the channel whose turn it is. NaN reads as silence and any
    // other input is limited to +-kInputLimit, so the filters' memory stays finite.
    // Inlined where it is called, below: the engine calls it twice a frame, and the
    // call, the return and the constants' loads would be a tenth of its work.
    [[gnu::always_inline]] inline float Process(float in);

    static constexpr float kInputLimit = 64.0f;

  private:
    // Tabulated drive steps for the pre- and post-gain.
    static constexpr int kDriveSteps = 64;
    static_assert((kDriveSteps & (kDriveSteps - 1)) == 0, "a power of two, for GetDrive's exact division");

    // One channel's memory: each all-pass section keeps one value.
    struct Channel
    {
        float up;               // interpolator from 1x to 2x: one section on one path
        float last_point;       // the last 2x input to the curve, where the next line
                                // starts, and the pre-emphasis' last output
        float    last_root;     // sqrt(1 + last_point^2)
        float    last_mean;     // the curve's mean over the last line
        float    last_pair;     // and the sum of the last two lines' means
        float    down_even[2];  // decimator from 2x to 1x: two sections on one path,
        float    down_odd;      // one on the other
        uint32_t following;     // where the channel whose turn follows starts (see current_)
        uint32_t quiet_inputs;  // silent inputs so far, for the flushes during silence
    };

    // The gains at one drive step and their change to the next one. The post-gain includes
    // the curve's x2, the kernel's 1/4, the decimator's halving and the loudness hold; the
    // pre-gain the curve's 1/2 and the pre-emphasis' 1 + c.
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
    static void FlushTiny(Channel& channel);

    // Where the channel whose turn it is starts, in bytes from `this`: one addition finds
    // it.
    uint32_t current_;
    float    pre_gain_;
    float    post_gain_;
    float    drive_steps_;             // the drive times kDriveSteps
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
constexpr float kEmphasis = 0.35f;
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
// silent input, not at each: the fastest memory, the pre-emphasis', shrinks by c = 0.35
// per sample, so in 16 samples a value just above the silence level falls by 5e-8 at
// most, to 4e-23, still far from the denormal range.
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

// The same section in transposed form: y = a x + s, s = x - a y. Where one section's
// output feeds the next, the compiler keeps the values in place with the second one in
// this form, and copies one register with both in lattice form.
inline float AllpassTransposed(float x, float coefficient, float& memory)
{
    const float y = portable::FusedMultiplyAdd(coefficient, x, memory);
    memory        = portable::FusedMultiplyAdd(-y, coefficient, x);
    return y;
}

// The curve's mean over the straight line from the 2x point a (its root ra) to the next
// one, b (its root rb): (rb - ra) / (b - a), written as (a + b) / (ra + rb) so that it
// holds for a = b as well.
inline float LineMean(float a, float b, float ra, float rb)
{
    return (a + b) / (ra + rb);
}

}  // namespace overdrive_detail

// Inlined where it is called, as the engine sets the drive every frame while it is
// modulated.
inline void Overdrive::SetDrive(float drive)
{
    // Limited as a position in the table, to the table's length, which the multiplication
    // holds in a register already; the scaling by a power of two is exact both ways.
    const float position = Clamp(drive * kDriveSteps, 0.0f, static_cast<float>(kDriveSteps));
    drive_steps_         = position;
    const int    step    = static_cast<int>(position);
    const float  frac    = position - static_cast<float>(step);
    const Gains* gains   = gains_ + step;
    post_gain_           = portable::FusedMultiplyAdd(frac, gains->post_step, gains->post);
    pre_gain_            = portable::FusedMultiplyAdd(frac, gains->pre_step, gains->pre);
}

inline void Overdrive::FlushTiny(Channel& channel)
{
    for(float* value : {&channel.up, &channel.last_point, &channel.last_mean, &channel.last_pair,
                        &channel.down_even[0], &channel.down_even[1], &channel.down_odd})
        *value = std::fabs(*value) < overdrive_detail::kSilence ? 0.0f : *value;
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

    // The curve's means along the lines from the last point to p1 and from p1 to u, then
    // (1 + z^-1)^2 at 2x over them (its 1/4 in the post-gain), as the sums of the last
    // mean and this one and of the last pair and this one.
    const float r1     = Root(p1);
    const float r2     = Root(u);
    const float m1     = LineMean(p0, p1, channel.last_root, r1);
    const float m2     = LineMean(p1, u, r1, r2);
    const float middle = channel.last_mean + m1;
    const float pair   = m1 + m2;
    const float y1     = channel.last_pair + middle;
    const float y2     = middle + pair;
    channel.last_point = u;
    channel.last_root  = r2;
    channel.last_mean  = m2;
    channel.last_pair  = pair;

    // 2x to 1x: the later sample through the path of two sections, the earlier one
    // through the other, summed (the halving sits in the post-gain).
    const float even = AllpassTransposed(Allpass(y2, kDownEvenFirst, channel.down_even[0]), kDownEvenSecond,
                                         channel.down_even[1]);
    const float odd  = Allpass(y1, kDownOdd, channel.down_odd);
    // Only inputs beyond full scale at low drive reach the curve's far end (+-2); the
    // limit keeps the output within full scale for any input, as a clipper's should.
    return Clamp(post_gain_ * (even + odd), -1.0f, 1.0f);
}

}  // namespace daisysp
