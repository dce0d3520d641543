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
// Clipping makes harmonics far above the audio band, which a plain sampled curve folds
// back as inharmonic tones (-14 dBc from a 5 kHz sine at high drive). Here the curve runs
// at four times the sample rate, and each of its output samples is the curve's mean over
// the input's straight line since the previous one (first-order antiderivative
// anti-aliasing, in closed form: the mean of x / sqrt(1 + x^2) from a to b is
// (a + b) / (sqrt(1 + a^2) + sqrt(1 + b^2)), exact and never ill-conditioned). Both are
// needed: the mean over a line attenuates what oversampling alone would fold back from
// near-square signals, and oversampling keeps the line's own images (and the mean's
// dulling of the top octave) out of the audio band. The rate changes are half-band
// filters made of all-pass sections (polyphase IIR). A 5 kHz sine at -6 dBFS keeps every
// inharmonic component at -81 dBc at drive 0.3 and at -50 dBc or below at any drive; at
// drive 0 a quiet signal loses 0.4 dB at 10 kHz and 1.5 dB at 20 kHz. Partials just
// above 24 kHz fall in the half-band's transition and come back between 22 and 24 kHz,
// where they are least audible: a 3.5 kHz sine at drive 0.9 has its seventh harmonic
// return at 23.5 kHz, -35 dBc.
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
    // runs from 0 dB to +40 dB (10^(2 drive)). Interpolates two small tables, so it can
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

    // Two all-pass sections in series, y = a (x - y[n-1]) + x[n-1] at the low rate (each
    // one a first-order all-pass in z^2 at the high rate). memory[0] is the first section's
    // last input, memory[1] its last output (the second one's last input), memory[2] the
    // second one's last output.
    struct AllpassMemory
    {
        float memory[3];
    };

    struct Channel
    {
        float         up_even[2];            // interpolator from 1x to 2x: one section per path,
        float         up_odd[2];             // its last input and last output
        float         first_down_memory[2];  // decimator from 4x to 2x: one section
        AllpassMemory down_even;             // decimator from 2x to 1x
        AllpassMemory down_odd;
        float         last_in;       // the 2x input to the curve, where the next line starts
        float         last_root;     // sqrt(1 + last_in^2)
        uint32_t      quiet_inputs;  // silent inputs so far, for the flushes during silence
    };

    // The gains at one drive step and their change to the next one. The post-gain includes
    // the curve's x2, the decimators' halving and the loudness hold; the pre-gain the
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

    float    drive_;
    float    pre_gain_;
    float    post_gain_;
    uint32_t channel_mask_;  // channels - 1
    uint32_t next_channel_;
    Channel  channels_[kMaxChannels];
    Gains    gains_[kDriveSteps + 1];  // the last one, for drive 1, changes no more
};

}  // namespace daisysp
