// ReverbSc: a stereo reverb, eight delay lines meeting at a lossless scattering junction
// (after Sean Costello), each line slowly and randomly modulated and low-pass damped.
#pragma once

#include <cstddef>
#include <cstdint>

namespace daisysp {

class ReverbSc {
 public:
  static constexpr int kNumLines = 8;
  // The lines are sized for this rate, which keeps the module near 107 KB; Init limits
  // the rate to kMinSampleRate..kMaxSampleRate.
  static constexpr float kMaxSampleRate = 48000.0f;
  static constexpr float kMinSampleRate = 8000.0f;
  // Feedback 1 would hold the lowest modes for ever and let a steady input pile up
  // without bound; just below it the tail is still minutes long.
  static constexpr float kMaxFeedback = 0.9995f;
  static constexpr float kMinLpFreq = 20.0f;

  ReverbSc() = default;
  ReverbSc(const ReverbSc&) = delete;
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
  struct Line {
    uint32_t start;       // offset of the line's storage in buffer_
    uint32_t length;      // ring length; buffer_ holds three more copies of its start
    uint32_t write;
    float delay_offset;   // read distance in samples, relative to the base delay
    float delay_step;     // per-sample change of the delay during this segment
    int32_t segment_left;
    float filter_state;
  };

  // Storage for every line at kMaxSampleRate; reverbsc.cpp checks it against the tables.
  static constexpr size_t kBufferSize = 26732;

  void StartSegment(int line);
  void UpdateFilterGains();

  Line lines_[kNumLines];
  // Per-line modulation constants and generator state.
  int32_t seed_[kNumLines];
  int32_t segment_length_[kNumLines];
  float inv_segment_length_[kNumLines];
  float base_delay_[kNumLines];
  float depth_[kNumLines];
  float sample_rate_;
  float feedback_;
  float lp_freq_;
  // state = pole x state + gain x read, the loop gain folded into gain.
  float pole_;
  float gain_;
  float buffer_[kBufferSize];
};

}  // namespace daisysp
