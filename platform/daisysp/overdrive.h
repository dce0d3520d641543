// Overdrive: a soft clipper whose pre-gain rises with the drive while its post-gain holds
// the loudness of a -6 dBFS sine steady, so drive changes tone, not level; anti-aliased.
#pragma once

#include <cstdint>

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
// ANTI-ALIASING (to be written with the measured figures)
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
    void  SetDrive(float drive);
    float GetDrive() const { return drive_; }

    // The next sample of the channel whose turn it is. NaN reads as silence and any
    // other input is limited to +-kInputLimit, so the filters' memory stays finite.
    float Process(float in);

    static constexpr float kInputLimit = 64.0f;

  private:
    // Tabulated drive steps for the pre- and post-gain.
    static constexpr int kDriveSteps = 64;

    // One channel's memory: each all-pass section keeps one value (transposed form).
    struct Channel
    {
        float    up_even;         // interpolator from 1x to 2x: one section per path
        float    up_odd;
        float    last_point;      // the last 2x input to the curve, where the next line starts
        float    last_root;       // sqrt(1 + last_point^2)
        float    last_half_mean;  // the curve's mean over the second half of the last line
        float    down_even[2];    // decimator from 2x to 1x: two sections on one path,
        float    down_odd;        // one on the other
        uint32_t following;       // where in channels_ the channel whose turn follows is
        uint32_t quiet_inputs;    // silent inputs so far, for the flushes during silence
    };

    // The gains at one drive step and their change to the next one. The post-gain includes
    // the curve's x2, the decimator's halving and the loudness hold; the pre-gain the
    // curve's 1/2.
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

    // First, so that `this` plus current_ finds the channel whose turn it is.
    Channel  channels_[kMaxChannels];
    // Where in channels_ that channel starts, in bytes.
    uint32_t current_;
    float    pre_gain_;
    float    post_gain_;
    float    drive_;
    Gains    gains_[kDriveSteps + 1];  // the last one, for drive 1, changes no more
};

}  // namespace daisysp
