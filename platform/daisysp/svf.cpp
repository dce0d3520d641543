#include "svf.h"

#include <cmath>

namespace daisysp {
namespace {

constexpr float kPi = 3.14159265358979f;
// Damping at resonance 1: Q 50, a sharp peak that still decays.
constexpr float kMinDamp = 0.02f;
constexpr float kMaxDamp = 2.0f;
// Share of the stability limit of the damping that is used, keeping the poles inside
// the unit circle with a margin.
constexpr float kStabilityMargin = 0.99f;
// A state beyond which the drive's cubic stops growing, when the drive is 0 (the term
// is then 0 anyway; the limit only keeps the cube finite).
constexpr float kUndrivenLimit = 1e6f;

// Written so that NaN fails the first test and reads as `low`.
float Limit(float x, float low, float high) { return x > low ? (x < high ? x : high) : low; }

}  // namespace

void Svf::Init(float sample_rate) {
  sample_rate_ = sample_rate > 0.0f ? sample_rate : 48000.0f;
  low_ = 0.0f;
  band_ = 0.0f;
  high_ = 0.0f;
  cutoff_ = 1000.0f;
  SetRes(0.0f);
  SetDrive(0.0f);
}

void Svf::SetFreq(float freq) {
  cutoff_ = Limit(freq, 0.0f, sample_rate_ * kMaxFreqRatio);
  UpdateCoefficients();
}

void Svf::SetRes(float res) {
  res_ = Limit(res, 0.0f, 1.0f);
  res_damp_ = Limit(2.0f * (1.0f - std::sqrt(std::sqrt(res_))), kMinDamp, kMaxDamp);
  UpdateCoefficients();
}

void Svf::SetDrive(float drive) {
  drive_ = Limit(drive, 0.0f, 1.0f);
  // Below this the cubic takes at most the state itself away per pass.
  drive_limit_ = drive_ > 0.0f ? 1.0f / std::sqrt(drive_) : kUndrivenLimit;
}

void Svf::UpdateCoefficients() {
  // Each pass runs at twice the sample rate.
  freq_ = 2.0f * std::sin(kPi * cutoff_ / (2.0f * sample_rate_));
  const float stable_damp = freq_ > 0.0f ? kStabilityMargin * (2.0f / freq_ - 0.5f * freq_) : kMaxDamp;
  damp_ = res_damp_ < stable_damp ? res_damp_ : stable_damp;
}

}  // namespace daisysp
