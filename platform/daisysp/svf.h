// Svf: a state-variable filter (Chamberlin topology) run twice per sample, giving
// low-pass, high-pass, band-pass, notch and peak outputs of one resonant second order.
#pragma once

namespace daisysp {

class Svf {
 public:
  // Cutoff limit as a share of the sample rate: the double-sampled loop stays stable up
  // to it at every resonance.
  static constexpr float kMaxFreqRatio = 1.0f / 3.0f;
  // Lowest cutoff: a filter at 0 Hz would freeze its state and hold a DC offset for ever.
  static constexpr float kMinFreq = 1.0f;

  // Silent state, cutoff 1000 Hz, resonance 0, drive 0.
  void Init(float sample_rate);

  // Cutoff in Hz, limited to kMinFreq .. sample rate / 3 (NaN reads as kMinFreq). Costs
  // an expm1f, a sinf and a square root, so it can follow a modulation every sample.
  void SetFreq(float freq);
  // Resonance 0 (Q 0.5, no peak) to 1 (Q 50), limited to that range (NaN reads as 0).
  void SetRes(float res);
  // Cubic saturation of the band-pass state, 0 (linear) to 1, limited to that range.
  void SetDrive(float drive);

  // Outputs are those of the second pass.
  void Process(float in) {
    // The saturation term is evaluated on a clipped copy of the state so that, however
    // large the state, it can only pull the state towards zero, never past it.
    for (int pass = 0; pass < 2; ++pass) {
      low_ += freq_ * band_;
      high_ = in - damp_ * band_ - low_;
      float clipped = band_ < -drive_limit_ ? -drive_limit_ : band_;
      clipped = clipped > drive_limit_ ? drive_limit_ : clipped;
      band_ += freq_ * high_ - drive_ * clipped * clipped * clipped;
    }
    // A silent input lets the states decay exponentially into denormal numbers, which
    // are slow on many processors: end them at zero instead.
    low_ = Flush(low_);
    band_ = Flush(band_);
  }

  float Low() const { return low_; }
  float High() const { return high_; }
  float Band() const { return band_; }
  float Notch() const { return high_ + low_; }
  float Peak() const { return low_ - high_; }

 private:
  static float Flush(float x) { return (x < kFlushLevel && x > -kFlushLevel) ? 0.0f : x; }
  static constexpr float kFlushLevel = 1e-15f;

  void UpdateCoefficients();

  float sample_rate_;
  float cutoff_;
  float res_;
  float pi_over_rate_;
  float half_damp_;    // half the damping 1 / Q of the analog response aimed at
  float pole_factor_;  // sqrt(1 - (damping / 2)^2): its poles' angle per unit of cutoff
  float freq_;         // loop coefficient of one pass
  float damp_;         // damping coefficient of one pass
  float drive_;
  float drive_limit_;  // the state beyond which the saturation term stops growing
  float low_;
  float band_;
  float high_;
};

}  // namespace daisysp
