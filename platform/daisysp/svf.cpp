#include "svf.h"

#include <cmath>

namespace daisysp {
namespace {

constexpr float kPi = 3.14159265358979f;
// Damping (1 / Q) at resonance 0 and at resonance 1: from no peak to a sharp one that
// still decays.
constexpr float kMaxDamp = 2.0f;
constexpr float kMinDamp = 0.02f;
// A state beyond which the drive's cubic stops growing, when the drive is 0 (the term
// is then 0 anyway; the limit only keeps the cube finite).
constexpr float kUndrivenLimit = 1e6f;

// Written so that NaN fails the first test and reads as `low`.
float Limit(float x, float low, float high) { return x > low ? (x < high ? x : high) : low; }

}  // namespace

void Svf::Init(float sample_rate) {
  sample_rate_ = sample_rate > 0.0f ? sample_rate : 48000.0f;
  pi_over_rate_ = kPi / sample_rate_;
  low_ = 0.0f;
  band_ = 0.0f;
  high_ = 0.0f;
  cutoff_ = 1000.0f;
  SetRes(0.0f);
  SetDrive(0.0f);
}

void Svf::SetFreq(float freq) {
  cutoff_ = Limit(freq, kMinFreq, sample_rate_ * kMaxFreqRatio);
  UpdateCoefficients();
}

void Svf::SetRes(float res) {
  res_ = Limit(res, 0.0f, 1.0f);
  const float damp = Limit(kMaxDamp * (1.0f - std::sqrt(std::sqrt(res_))), kMinDamp, kMaxDamp);
  half_damp_ = 0.5f * damp;
  pole_factor_ = std::sqrt(Limit(1.0f - half_damp_ * half_damp_, 0.0f, 1.0f));
  UpdateCoefficients();
}

void Svf::SetDrive(float drive) {
  drive_ = Limit(drive, 0.0f, 1.0f);
  // Up to this state the cubic takes at most the state itself away in one pass.
  drive_limit_ = drive_ > 0.0f ? 1.0f / std::sqrt(drive_) : kUndrivenLimit;
}

// The coefficients place the poles of one pass where sampling the analog filter's poles
// s = w0 (-d/2 +- j sqrt(1 - d^2/4)) at twice the sample rate puts them: radius
// r = exp(-d w / 2), angle theta = w sqrt(1 - d^2/4), w = w0 / (2 fs). A pass's
// characteristic polynomial z^2 - (2 - f^2 - f q) z + (1 - f q) then gives
//   f q = 1 - r^2,   f^2 = 1 + r^2 - 2 r cos(theta) = (1 - r)^2 + 4 r sin^2(theta / 2),
// the last form free of the cancellation that ruins 1 + r^2 - 2 r cos(theta) in float at
// low cutoffs. With the poles in place the low-pass follows the analog response within
// 1 dB at the cutoff up to 10 kHz (the plain f = 2 sin(pi fc / 2 fs) with q = d lets the
// damping drift and is 1.3 dB low there). The poles lie inside the unit circle for every
// cutoff and damping, so the loop is stable without a further limit.
void Svf::UpdateCoefficients() {
  const float w = pi_over_rate_ * cutoff_;
  const float one_minus_r = -std::expm1(-half_damp_ * w);
  const float s = std::sin(0.5f * pole_factor_ * w);
  freq_ = std::sqrt(one_minus_r * one_minus_r + 4.0f * (1.0f - one_minus_r) * s * s);
  damp_ = one_minus_r * (2.0f - one_minus_r) / freq_;
}

}  // namespace daisysp
