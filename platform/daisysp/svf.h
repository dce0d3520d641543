// Svf: a state-variable filter with trapezoidal integrators, giving low-pass, high-pass,
// band-pass, notch and peak outputs of one resonant second order.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>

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

    // Silent state, cutoff 1000 Hz, resonance 0, drive 0. A rate that is not a positive
    // finite number reads as 48 kHz.
    void Init(float sample_rate);

    // The setters only store their values; the coefficients follow in Process, once,
    // before the first sample after a change, so a cutoff and a resonance that are both
    // modulated every sample cost one update, not two. The value is stored before the
    // mark that it changed: a setter interrupted by Process between the two leaves at
    // worst one more update, never a value that is not taken up.
    //
    // Cutoff in Hz, limited to kMinFreq .. sample rate / 3 (NaN reads as kMinFreq).
    void SetFreq(float freq)
    {
        inputs_.cutoff = freq;
        MarkChanged();
    }
    // Resonance 0 (Q 0.5, no peak) to 1 (Q 50), limited to that range (NaN reads as 0).
    void SetRes(float res)
    {
        inputs_.res = res;
        MarkChanged();
    }
    // Cubic saturation of the band-pass state, 0 (linear) to 1, limited to that range.
    void SetDrive(float drive);

    void Process(float in)
    {
        if(OffTheLinearPath())
        {
            if(path_.changed)
                TakeUpInputs();
            if(path_.driven)
            {
                ProcessDriven(in);
                return;
            }
        }
        ProcessLinear(in);
    }

    // Each output mixes the loop's signals so that its gain is the analog prototype's at
    // the cutoff, and at DC (low-pass) or the Nyquist frequency (band-pass). The low-pass,
    // the engine's usual choice, is mixed in Process; the others when asked for.
    float Low() const { return low_; }
    float High() const { return c_.high_gain * (error_ - c_.high_from_band * band_); }
    float Band() const { return c_.band_from_error * error_ + c_.band_from_band * band_; }
    // The loop's own notch (unmixed high-pass plus low-pass) and peak (low minus high).
    float Notch() const { return error_ + low_state_ - (c_.high_from_band + 0.5f * c_.twice_gain) * band_; }
    float Peak() const { return low_state_ - error_ + (c_.high_from_band - 0.5f * c_.twice_gain) * band_; }

  private:
    // What the coefficients are computed from, as the setters left it.
    struct Inputs
    {
        float pi_over_rate;
        float cutoff;
        float res;
    };

    // The loop, with g its integrators' gain and k its damping: 1 / (1 + g (g + k)),
    // twice for the halved band state, g times it, and 2 g; then the outputs' mixes (the
    // loop's unmixed high-pass is error - (k + g) band).
    struct Coefficients
    {
        float band_from_state;
        float band_from_error_loop;
        float twice_gain;
        float low_from_band;
        float high_gain;
        float high_from_band;
        float band_from_error;
        float band_from_band;
    };

    // The last coefficients any filter computed in Process, with their inputs. Stereo
    // pairs are set alike: the second filter of a pair copies what the first computed.
    // Only Process reads or writes it, never a setter or Init, so a setter interrupted
    // half-way cannot leave it half-written; the Process calls of all filters belong to
    // one context (the audio callback), as every filter's own state does.
    struct Record
    {
        Inputs       inputs;
        Coefficients coefficients;
    };
    static Record last_;

    // Why Process leaves the linear path: the setters changed an input since the
    // coefficients were computed, or the drive is on. Two bytes read as one word, so the
    // linear path costs one test.
    struct Path
    {
        uint8_t changed;
        uint8_t driven;
    };

    bool OffTheLinearPath() const
    {
        uint16_t either;
        std::memcpy(&either, &path_, sizeof either);
        return either != 0;
    }

    void MarkChanged()
    {
        // Keeps the compiler from storing the mark before the value.
        std::atomic_signal_fence(std::memory_order_release);
        path_.changed = 1;
    }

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
        band_            = c_.band_from_state * half_band_state_ + c_.band_from_error_loop * error_;
        low_             = low_state_ + c_.low_from_band * band_;
        half_band_state_ = Settle(band_ - half_band_state_);
        low_state_       = Settle(low_state_ + c_.twice_gain * band_);
    }

    // The coefficients are a function of the inputs' bits alone, so a copy of the last
    // filter's, when its inputs were these, is exactly what computing them would give.
    // One comparison of all three inputs' bits at once decides.
    void TakeUpInputs();
    void ProcessDriven(float in);
    static void Compute(const Inputs& inputs, Coefficients& c);

    Inputs       inputs_;
    Coefficients c_;
    Path         path_;
    float        cubic_;        // the saturation's share of the cubed state, per sample
    float        cubic_limit_;  // the state beyond which the saturation term stops growing
    // Half the band integrator's state, so that its update is one subtraction. Halving
    // and doubling are exact: the filter gives the same bits as with the whole state, but
    // for the end of a tail, which settles at twice the whole state's level.
    float half_band_state_;
    float        low_state_;
    float        error_;  // the input less the low state
    float        band_;   // the loop's band-pass signal
    float        low_;    // the mixed low-pass output
};

}  // namespace daisysp
