// Svf: a state-variable filter with trapezoidal integrators, giving low-pass, high-pass,
// band-pass, notch and peak outputs of one resonant second order.
#pragma once

#include "settle.h"

namespace daisysp
{

class Svf
{
  public:
    // Cutoff limit as a share of the sample rate: the pole placement's series hold to a
    // few parts in 1e8 up to it.
    static constexpr float kMaxFreqRatio = 1.0f / 3.0f;
    // Lowest cutoff: a filter at 0 Hz would freeze its state and hold a DC offset for ever.
    static constexpr float kMinFreq = 1.0f;

    // Silent state, cutoff 1000 Hz, resonance 0, drive 0.
    void Init(float sample_rate);

    // Cutoff in Hz, limited to kMinFreq .. sample rate / 3 (NaN reads as kMinFreq).
    void SetFreq(float freq);
    // Resonance 0 (Q 0.5, no peak) to 1 (Q 50), limited to that range (NaN reads as 0).
    void SetRes(float res);
    // Cubic saturation of the band-pass state, 0 (linear) to 1, limited to that range.
    void SetDrive(float drive);

    // The setters only store their values; the coefficients follow here, once, before
    // the first sample after a change. A cutoff and a resonance that are both modulated
    // every sample cost one update, not two.
    void Process(float in)
    {
        if(special_)
        {
            ProcessSpecial(in);
            return;
        }
        ProcessLinear(in);
    }

    // Each output mixes the loop's signals so that its gain matches the analog
    // prototype's at DC, at the cutoff and (band-pass) at the Nyquist frequency; only the
    // output asked for is mixed.
    float Low() const { return low_ + low_from_band_ * band_; }
    float High() const { return high_from_error_ * (in_ - low_) + high_from_band_ * band_; }
    float Band() const { return band_from_error_ * (in_ - low_) + band_from_band_ * band_; }
    // The loop's own notch and peak (high plus and minus low of its unmixed signals).
    float Notch() const { return in_ - loop_damp_ * band_; }
    float Peak() const { return 2.0f * low_ - Notch(); }

  private:
    // One step of the two integrators of an analog state-variable loop by the trapezoidal
    // rule, solved for this sample's signals without a delay in the feedback. The states
    // are the integrators' own (twice the output minus the previous state), so a
    // coefficient change moves the response, never the stored signal: the filter stays
    // well-behaved with its cutoff jumping every sample.
    //
    // The states are settled: a silent input lets them decay exponentially into denormal
    // numbers, slow on many processors, which end at exact zero instead; and a non-finite
    // input shows in this sample's outputs only, the states starting again from silence.
    void ProcessLinear(float in)
    {
        const float error = in - low_state_;
        in_               = in;
        band_             = band_from_state_ * band_state_ + step_ * error;
        low_              = low_state_ + step_ * band_state_ + low_from_error_ * error;
        band_state_       = Settle(2.0f * band_ - band_state_);
        low_state_        = Settle(2.0f * low_ - low_state_);
    }

    // Off the linear path: a coefficient update is due, or the drive is on.
    void ProcessSpecial(float in);
    void ProcessDriven(float in);
    void UpdateCoefficients();

    float sample_rate_;
    float pi_over_rate_;
    float cutoff_;
    float damp_;          // 1 / Q of the analog response aimed at
    float half_damp_;
    float inverse_damp_;
    float pole_factor_;   // sqrt(1 - (damping / 2)^2): its poles' angle per unit of cutoff
    bool  changed_;       // a setter ran since the coefficients were computed
    bool  special_;       // changed_, or the drive is on: Process leaves the linear path
    // The loop: with g and k its integrators' gain and its damping, 1 / (1 + g (g + k))
    // and that times g and g^2.
    float band_from_state_;
    float step_;
    float low_from_error_;
    float loop_damp_;
    // The outputs' mixes of the loop's signals.
    float low_from_band_;
    float high_from_error_;
    float high_from_band_;
    float band_from_error_;
    float band_from_band_;
    float drive_;
    float cubic_;        // the saturation's share of the cubed band state, per sample
    float cubic_limit_;  // the state beyond which the saturation term stops growing
    float band_state_;
    float low_state_;
    float in_;
    float low_;   // the loop's low-pass signal
    float band_;  // the loop's band-pass signal
};

}  // namespace daisysp
