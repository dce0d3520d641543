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

    // Wet signal only. Returns 0.
    int Process(const float& in1, const float& in2, float* out1, float* out2);

    // Feedback 0 (no tail) to just below 1 (a tail of minutes); larger values, negative
    // ones and NaN are limited to that range.
    void SetFeedback(const float& fb);
    // Cutoff of the damping low-pass in each line, from kMinLpFreq to 0.45 x sample rate.
    void SetLpFreq(const float& freq);

  private:
    struct Line
    {
        float*   samples;  // the line's storage in buffer_ (the reverb is never copied)
        uint32_t length;   // ring length; copies of its first samples follow it
        uint32_t write;
        float    base_delay;    // samples
        float    delay_offset;  // read distance in samples, relative to the base delay
        float    delay_step;    // per-sample change of the delay during this segment
        float    filter_state;
        int32_t  segment_left;  // as of the last segment event
    };

    // Storage for every line at kMaxSampleRate; reverbsc.cpp checks it against the tables.
    static constexpr size_t kBufferSize = 26732;

    [[gnu::always_inline]] inline float ProcessLine(Line& line, float in, float pole, float gain);
    float                               SeedOffset(int line) const;
    // Ramps the line's delay from where it is to the offset of its next seed.
    void StartSegment(int line);
    // Restarts the segments that have ended. The lines' segments end at different times;
    // one countdown to the nearest end keeps the per-sample cost to a decrement.
    void EndSegments();
    void UpdateFilterGains();

    Line lines_[kNumLines];
    // Per-line modulation constants and generator state.
    int32_t seed_[kNumLines];
    int32_t segment_length_[kNumLines];
    float   inv_segment_length_[kNumLines];
    float   depth_[kNumLines];
    // The scattering junction's pressure for the next sample, from this sample's states.
    float   junction_;
    int32_t until_event_;
    int32_t event_span_;  // length of the countdown now running
    float   sample_rate_;
    float   feedback_;
    float   lp_freq_;
    // state = pole x state + gain x read, the loop gain folded into gain.
    float pole_;
    float gain_;
    float buffer_[kBufferSize];
};

}  // namespace daisysp
