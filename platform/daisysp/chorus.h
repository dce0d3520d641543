// Chorus: two voices on one mono input, each a delay line swept by a sine LFO, the two
// LFOs half a cycle apart so the voices detune in opposite directions; panned to stereo.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "clamp.h"
#include "fixed_point.h"
#include "portable_math.h"
#include "settle.h"

namespace daisysp
{

class Chorus
{
  public:
    // Longest sample rate the lines are sized for; Init limits the rate to it.
    static constexpr float kMaxSampleRate = 96000.0f;
    static constexpr float kMaxDepth      = 0.93f;
    static constexpr float kMaxFeedback   = 0.95f;
    static constexpr float kMaxLfoFreq    = 20.0f;
    // Inputs are limited to +80 dBFS, far beyond any signal: with the feedback below 1 the
    // lines then stay finite whatever comes in (NaN reads as silence).
    static constexpr float kInputLimit = 1e4f;

    Chorus()                         = default;
    Chorus(const Chorus&)            = delete;
    Chorus& operator=(const Chorus&) = delete;

    // Silent lines; delay 0.5, depth 0.5, 0.3 Hz, no feedback, voices panned hard apart.
    void Init(float sample_rate);

    // Processes one input sample; the stereo result is in GetLeft and GetRight, and the
    // left one is returned. Inline, so that the caller reads the result from registers.
    float Process(float in)
    {
        in = LimitSample(in, kInputLimit) * kSettleScale;
        if(--lfo_countdown_ == 0)
            AdvanceLfos();
        const float feed0       = Feed(voices_[0], in);
        const float feed1       = Feed(voices_[1], in);
        voices_[0].line[write_] = feed0;
        voices_[1].line[write_] = feed1;
        if(write_ < kMirror)
        {
            voices_[0].line[kLineSize + write_] = feed0;
            voices_[1].line[kLineSize + write_] = feed1;
        }
        const float a = Tap(voices_[0]);
        const float b = Tap(voices_[1]);
        write_        = (write_ + 1) & kLineMask;
        left_         = portable::FusedMultiplyAdd(voices_[1].gain_left, b, voices_[0].gain_left * a);
        right_        = portable::FusedMultiplyAdd(voices_[1].gain_right, b, voices_[0].gain_right * a);
        return left_;
    }
    float GetLeft() const { return left_; }
    float GetRight() const { return right_; }

    // Position of each voice, 0 left to 1 right (linear law: at 0.5 both sides get half).
    void SetPan(float panl, float panr);
    void SetPan(float pan);
    // Sweep depth as a fraction of the base delay, 0 to 0.93.
    void SetLfoDepth(float depthl, float depthr);
    void SetLfoDepth(float depth);
    // Sweep rate in Hz, 0 to 20.
    void SetLfoFreq(float freql, float freqr);
    void SetLfoFreq(float freq);
    // Base delay, 0 to 1, as 0.1 + 7.9 x value milliseconds.
    void SetDelay(float delayl, float delayr);
    void SetDelay(float delay);
    // Share of each voice's output fed back into its line, -0.95 to 0.95.
    void SetFeedback(float feedbackl, float feedbackr);
    void SetFeedback(float feedback);

  private:
    // A power of two (cheap wrapping) above the longest swept delay at the highest rate:
    // 8 ms x (1 + 0.93) at 96 kHz is 1483 samples, plus the interpolator's neighbours.
    static constexpr size_t   kLineSize = 2048;
    static constexpr uint32_t kLineMask = kLineSize - 1;
    // Each line repeats its first samples past its end, so the interpolator's four
    // neighbours are always contiguous.
    static constexpr uint32_t kMirror = 3;

    struct Voice
    {
        // The line holds the signal scaled by kSettleScale (settle.h), so that what is fed
        // back settles by truncation; the scaling is exact, and the output gains undo it.
        float line[kLineSize + kMirror];
        // Read distance of this sample and its change per sample until the next LFO
        // update, in 16.16 fixed point: the whole samples by a shift, the fraction from
        // the low half in one conversion.
        int32_t  delay;
        int32_t  delay_step;
        int32_t  delay_target;  // where the current segment ends
        uint32_t lfo_phase;
        uint32_t lfo_increment;
        float    base_delay;  // samples
        float    depth;
        float    sweep;  // base_delay x depth: the LFO's reach in samples
        float    feedback;
        float    gain_left;  // over kSettleScale
        float    gain_right;
        float    last_tap;  // scaled
    };

    // The LFO is evaluated every kLfoInterval samples and the delay ramps linearly in
    // between: the pitch then changes in steps far too small to hear (below -80 dB at 20
    // Hz), and the expensive part of the sweep runs at a sixteenth of the rate.
    static constexpr uint32_t kLfoInterval = 16;

    // What the voice writes into its line: the input and the feedback, settled. Fused
    // multiply-adds are exact on every processor, so they give the same bits everywhere.
    static float Feed(const Voice& voice, float in)
    {
        return SettleScaled(portable::FusedMultiplyAdd(voice.feedback, voice.last_tap, in));
    }

    float Tap(Voice& voice) const
    {
        // The LFO moves the delay along straight segments between its updates.
        const int32_t delay = voice.delay;
        voice.delay         = delay + voice.delay_step;
        // Distance 0 is the sample just written. The four neighbours, oldest first, lie at
        // distances whole + 2 down to whole - 1, contiguous thanks to the mirrored start.
        const float* x     = voice.line + ((write_ - 2 - static_cast<uint32_t>(delay >> 16)) & kLineMask);
        const float  t     = LowHalfAsFraction(delay);
        const float  older = x[0];
        const float  x1    = x[1];
        const float  x0    = x[2];
        const float  newer = x[3];
        // Four-point Hermite from x0 towards x1: it keeps the swept highs cleaner than a
        // straight line would.
        const float c   = 0.5f * (x1 - newer);
        const float v   = x0 - x1;
        const float w   = c + v;
        const float a   = portable::FusedMultiplyAdd(0.5f, older - x0, w + v);
        const float b   = w + a;
        const float tap = portable::FusedMultiplyAdd(
            portable::FusedMultiplyAdd(portable::FusedMultiplyAdd(a, t, -b), t, c), t, x0);
        voice.last_tap = tap;
        return tap;
    }

    // Both LFOs, every kLfoInterval samples: out of line, as Process needs it rarely.
    [[gnu::noinline]] void AdvanceLfos();
    static void            AdvanceLfo(Voice& voice);
    static void            UpdateSweep(Voice& voice);

    Voice    voices_[2];
    uint32_t write_;
    uint32_t lfo_countdown_;  // samples to the next LFO update, 1 to kLfoInterval
    float    sample_rate_;
    float    left_;
    float    right_;
};

}  // namespace daisysp
