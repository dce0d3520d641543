// Svf: a state-variable filter with trapezoidal integrators, giving low-pass, high-pass,
// band-pass, notch and peak outputs of one resonant second order.
#pragma once

#include "settle.h"

namespace daisysp
{

class Svf
{
  public:
    // Cutoff limit as a share of the sample rate: the approximations behind the
    // coefficients are made for the range up to it.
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

    // Each output mixes the loop's signals so that its gain is the analog prototype's at
    // the cutoff, and at DC (low-pass) or the Nyquist frequency (band-pass). The low-pass,
    // the engine's usual choice, is mixed in Process; the others when asked for.
    float Low() const { return low_; }
    float High() const { return high_gain_ * (error_ - high_from_band_ * band_); }
    float Band() const { return band_from_error_ * error_ + band_from_band_ * band_; }
    // The loop's own notch (unmixed high-pass plus low-pass) and peak (low minus high).
    float Notch() const { return error_ + low_state_ - (high_from_band_ + 0.5f * twice_gain_) * band_; }
    float Peak() const { return low_state_ - error_ + (high_from_band_ - 0.5f * twice_gain_) * band_; }

  private:
    // One step of the two integrators of an analog state-variable loop by the trapezoidal
    // rule, solved for this sample's signals without a delay in the feedback. The states
    // are the integrators' own (twice the output minus the previous state), so a
    // coefficient change moves the response, never the stored signal: the filter stays
    // well-behaved with its cutoff jumping every sample. With g the integrators' gain,
    // the loop's low-pass is low state + g band, which the state update and the mixed
    // low-pass take in one product each.
    //
    // The states are settled: a silent input lets them decay exponentially into denormal
    // numbers, slow on many processors, which end at exact zero instead; and a non-finite
    // input shows in this sample's outputs only, the states starting again from silence.
    void ProcessLinear(float in)
    {
        error_      = in - low_state_;
        band_       = band_from_state_ * band_state_ + band_from_error_loop_ * error_;
        low_        = low_state_ + low_from_band_ * band_;
        band_state_ = Settle(2.0f * band_ - band_state_);
        low_state_  = Settle(low_state_ + twice_gain_ * band_);
    }

    // Off the linear path: a coefficient update is due, or the drive is on.
    void ProcessSpecial(float in);
    void ProcessDriven(float in);
    void UpdateCoefficients();

    float pi_over_rate_;
    float max_freq_;
    float cutoff_;
    float half_damp_;  // half the damping 1 / Q of the analog response aimed at
    // A third of (1 - (damping / 2)^2), the square of its poles' angle per unit of cutoff.
    float pole_factor_squared_over_3_;
    float inverse_damp_squared_;      // for the mixes' gains at the cutoff
    float half_damp_squared_less_1_;  // (damping^2 - 2) / 2, for the Nyquist gain
    bool  changed_;                   // a setter ran since the coefficients were computed
    bool  special_;                   // changed_, or the drive is on: Process leaves the linear path
    // The loop, with g its integrators' gain and k its damping: 1 / (1 + g (g + k)),
    // g times that, and 2 g.
    float band_from_state_;
    float band_from_error_loop_;
    float twice_gain_;
    // The outputs' mixes; the loop's unmixed high-pass is error - (k + g) band.
    float low_from_band_;
    float high_gain_;
    float high_from_band_;
    float band_from_error_;
    float band_from_band_;
    float drive_;
    float cubic_;        // the saturation's share of the cubed band state, per sample
    float cubic_limit_;  // the state beyond which the saturation term stops growing
    float band_state_;
    float low_state_;
    float error_;  // the input less the low state
    float band_;   // the loop's band-pass signal
    float low_;    // the mixed low-pass output
};

}  // namespace daisysp
