// ReverbSc: a stereo reverb, eight delay lines meeting at a lossless scattering junction
// (after Sean Costello), each line slowly and randomly modulated and low-pass damped.
#pragma once

#include <cstddef>
#include <cstdint>

namespace daisysp
{

class ReverbSc
{
  public:
    static constexpr int kNumLines = 8;
    // The lines are sized for this rate, which keeps the module near 107 KB; Init limits
    // the rate to kMinSampleRate..kMaxSampleRate.
    static constexpr float kMaxSampleRate = 48000.0f;
    static constexpr float kMinSampleRate = 8000.0f;
    // At feedback 1 the junction and the filters pass DC without loss, so a steady input
    // would pile up without bound; just below it the tail is still minutes long.
    static constexpr float kMaxFeedback = 0.9995f;
    static constexpr float kMinLpFreq   = 20.0f;

    ReverbSc()                           = default;
    ReverbSc(const ReverbSc&)            = delete;
    ReverbSc& operator=(const ReverbSc&) = delete;

    // Silent lines, feedback 0.97, cutoff 10 kHz. Returns 0, or 1 when the sample rate
    // had to be limited.
    int Init(float sample_rate);

    // Wet signal only. Returns 0. Inline, so that a caller passes the samples in registers
    // rather than through memory.
    int Process(const float& in1, const float& in2, float* out1, float* out2)
    {
        const Frame out = ProcessFrame(in1, in2);
        *out1           = out.left;
        *out2           = out.right;
        return 0;
    }

    // Feedback 0 (no tail) to just below 1 (a tail of minutes); larger values, negative
    // ones and NaN are limited to that range.
    void SetFeedback(const float& fb);
    // Cutoff of the damping low-pass in each line, from kMinLpFreq to 0.45 x sample rate.
    void SetLpFreq(const float& freq);

  private:
    // Storage for every line at kMaxSampleRate; reverbsc.cpp checks it against the tables.
    static constexpr size_t kBufferSize = 26732;

    struct Frame
    {
        float left;
        float right;
    };
    Frame ProcessFrame(float in1, float in2);

    // What a line's sample needs, side by side, so that the read distance and its step
    // load together. Positions run from a countdown shared by all lines: each line's
    // write position and read distance are held as they will be at the next event, and a
    // sample's are those less the samples still to come, so nothing per line is stored
    // back but the filter's state.
    struct Line
    {
        float* write_end;  // where the write goes once the countdown has run out
        // The read distance then, and its change per sample during this segment, in fixed
        // point (kFracBits in reverbsc.cpp): exact steps, and the whole and fractional parts
        // by a shift and the low bits. Until the reader has followed the writer past the
        // ring's start, the distance is held less the ring's length, so that it reads from
        // the ring's end without a test per sample (TrueDelay gives it back).
        int32_t delay_end;
        int32_t delay_step;
        float   state;  // the damping filter's, scaled by kSettleScale (settle.h)
    };

    // One line's sample: write, modulated read, damping. Inlined with a constant index,
    // so every per-line field is an offset from `this` and the eight lines schedule freely.
    [[gnu::always_inline]] inline float ProcessLine(int i, float in, int32_t countdown, float pole,
                                                    float gain);
    float                               SeedOffset(int line) const;
    int32_t                             TrueDelay(int line) const;
    // Ramps the line's delay from where it is to the offset of its next seed.
    void StartSegment(int line);
    // The rare per-line work, kept out of the per-sample path: restarting the delay ramps
    // that have ended, wrapping the write positions that reached the end of their ring,
    // refreshing the copy of a ring's first sample past its end, and moving the read
    // from the ring's end to its start once the reader passes it. One countdown to the
    // nearest of these keeps the per-sample cost to an increment.
    [[gnu::noinline]] void HandleEvents();
    void                   UpdateFilterGains();

    Line lines_[kNumLines];
    // Minus the samples left before the next event, counting up to 0.
    int32_t countdown_;
    // The scattering junction's pressure for the next sample, from this sample's states
    // (scaled as they are).
    float junction_;
    // state = pole x state + gain x read, the loop gain folded into gain.
    float pole_;
    float gain_;
    // The lines' other fields (structure of arrays).
    float*  start_[kNumLines];         // the ring's first sample in buffer_
    int32_t length_[kNumLines];        // ring length in samples; a copy of the first follows
    float   base_delay_[kNumLines];    // samples
    int32_t segment_left_[kNumLines];  // as of the last event
    // Per-line modulation constants and generator state.
    int32_t seed_[kNumLines];
    int32_t segment_length_[kNumLines];
    float   depth_[kNumLines];
    int32_t event_span_;  // length of the countdown now running
    float   sample_rate_;
    float   feedback_;
    float   lp_freq_;
    float   buffer_[kBufferSize];
};

}  // namespace daisysp
