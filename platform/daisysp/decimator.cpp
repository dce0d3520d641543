#include "decimator.h"

namespace daisysp {
namespace {

// Written so that NaN fails the first test and becomes 0.
float Unit(float x) { return x > 0.0f ? (x < 1.0f ? x : 1.0f) : 0.0f; }

}  // namespace

void Decimator::Init() {
  // A phase already at 1 takes the very first input.
  hold_phase_ = 1.0f;
  held_ = 0;
  SetDownsampleFactor(0.0f);
  SetBitcrushFactor(0.0f);
}

void Decimator::SetDownsampleFactor(float factor) {
  downsample_factor_ = Unit(factor);
  const float hold = kMaxHold * downsample_factor_ * downsample_factor_;
  // A hold under one sample takes every input.
  hold_increment_ = hold > 1.0f ? 1.0f / hold : 1.0f;
}

void Decimator::SetBitcrushFactor(float factor) {
  bitcrush_factor_ = Unit(factor);
  const int bits = static_cast<int>(16.0f * bitcrush_factor_);
  // The samples are 16-bit values sign-extended to 32 bits. Clearing fewer than 16 low
  // bits leaves the sign bits alone, so the result is the 16-bit one, sign-extended;
  // clearing all 16 leaves nothing in 16 bits, which the 32-bit mask of -65536 would
  // not give for negative samples, so it is zero.
  bit_mask_ = bits >= 16 ? 0 : -(int32_t{1} << bits);
}

}  // namespace daisysp
