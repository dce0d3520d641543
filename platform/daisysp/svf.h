// Svf: a state-variable filter (Chamberlin topology) run twice per sample, giving
// low-pass, high-pass, band-pass, notch and peak outputs of one resonant second order.
#pragma once

#include "settle.h"

namespace daisysp
{

class Svf
{
  public:
    // Cutoff limit as a share of the sample rate: the double-sampled loop stays stable up
    // to it at every resonance.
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

    // The setters only store their values; the coefficients (a few dozen multiplies and
    // three square roots) follow here, once, before the first sample after a change. A
    // cutoff and a resonance that are both modulated every sample cost one update, not two.
    //
    // Two passes of the loop at twice the sample rate, the input held for both; the
    // outputs are those of the second pass.
    void Process(float in)
    {
        if(special_)
        {
            ProcessSpecial(in);
            return;
        }
        ProcessLinear(in);
    }

    float Low() const { return low_; }
    float High() const { return high_; }
    float Band() const { return band_; }
    float Notch() const { return high_ + low_; }
    float Peak() const { return low_ - high_; }

  private:
    // The two passes composed, in terms of the state (low, band) before them and the error
    // in - low: low and band change by these shares, and the second pass's high-pass is
    // high_from_error x error - high_from_band x band.
    struct Step
    {
        float low_from_error;
        float low_from_band;  // also band_from_error
        float band_from_band;
        float high_from_error;
        float high_from_band;
    };

    // Without the drive the two passes are linear, and their composition is one step of
    // the same state: the same filter, in half the sequential operations.
    //
    // The states are settled: a silent input lets them decay exponentially into denormal
    // numbers, slow on many processors, which end at exact zero instead; and a non-finite
    // input shows in this sample's outputs only, the states starting again from silence.
    void ProcessLinear(float in)
    {
        const float error = in - low_;
        const float band  = band_;
        high_             = step_.high_from_error * error - step_.high_from_band * band;
        low_              = Settle(low_ + step_.low_from_error * error + step_.low_from_band * band);
        band_             = Settle(band + step_.low_from_band * error + step_.band_from_band * band);
    }

    // Off the linear path: a coefficient update is due, or the drive is on.
    void ProcessSpecial(float in);
    void ProcessDriven(float in);
    void UpdateCoefficients();

    float sample_rate_;
    float pi_over_rate_;
    float cutoff_;
    float half_damp_;    // half the damping 1 / Q of the analog response aimed at
    float pole_factor_;  // sqrt(1 - (damping / 2)^2): its poles' angle per unit of cutoff
    float freq_;         // loop coefficient of one pass
    float damp_;         // damping coefficient of one pass
    bool  changed_;      // a setter ran since the coefficients were computed
    bool  special_;      // changed_, or the drive is on: Process leaves the linear path
    Step  step_;
    float drive_;
    float drive_limit_;  // the state beyond which the saturation term stops growing
    float low_;
    float band_;
    float high_;
};

}  // namespace daisysp
