// Decimator: sample-rate reduction by holding each taken input for several samples, and
// bit reduction by clearing low bits of a 16-bit quantisation.
#pragma once

#include <cstdint>

namespace daisysp {

class Decimator {
 public:
  // Hold length in samples at a downsample factor of 1; it grows with the factor squared.
  static constexpr float kMaxHold = 96.0f;

  // Downsample factor 0 (every sample taken), bit-crush factor 0 (16 bits kept).
  void Init();

  // 0 to 1 (limited; NaN reads as 0): each taken input is held 96 x factor^2 samples on
  // average, at least one (below about 0.1 every input passes).
  void SetDownsampleFactor(float factor);
  // 0 to 1 (limited; NaN reads as 0): the low (int)(16 x factor) bits are removed.
  void SetBitcrushFactor(float factor);

  // Inputs beyond +-1 are clipped there, NaN is taken as 0.
  float Process(float in) {
    hold_phase_ += hold_increment_;
    if (hold_phase_ >= 1.0f) {
      hold_phase_ -= 1.0f;
      held_ = Quantise(in);
    }
    return static_cast<float>(held_ & bit_mask_) * (1.0f / 32768.0f);
  }

 private:
  static int32_t Quantise(float in) {
    // Written so that NaN fails both comparisons and becomes 0.
    const float x = in > -1.0f ? (in < 1.0f ? in : 1.0f) : (in <= -1.0f ? -1.0f : 0.0f);
    return static_cast<int32_t>(x * 32767.0f);
  }

  float downsample_factor_;
  float bitcrush_factor_;
  float hold_increment_;  // 1 / hold length, at most 1
  float hold_phase_;      // a new input is taken each time this passes 1
  int32_t held_;          // the held input as a 16-bit sample
  int32_t bit_mask_;      // clears the removed bits of the 16-bit pattern
};

}  // namespace daisysp
