// Oscillator: sine, triangle, saw, ramp and square, plain or band-limited, on a 32-bit
// phase accumulator so audio tones and sub-hertz LFOs both hold their frequency.
#pragma once

#include <cstdint>

namespace daisysp {

class Oscillator {
 public:
  enum {
    WAVE_SIN,
    WAVE_TRI,
    WAVE_SAW,
    WAVE_RAMP,
    WAVE_SQUARE,
    WAVE_POLYBLEP_TRI,
    WAVE_POLYBLEP_SAW,
    WAVE_POLYBLEP_SQUARE,
    WAVE_LAST,
  };

  // Amplitudes beyond this (and NaN, read as 0) are limited: loud but always finite.
  static constexpr float kMaxAmp = 100.0f;

  // Sine, 440 Hz, amplitude 0.5, phase 0.
  void Init(float sample_rate);

  // 0 Hz (a held value) to half the sample rate; negative and NaN read as 0, anything
  // above as half the sample rate.
  void SetFreq(float freq);
  // The output is the waveform, peak 1, times this.
  void SetAmp(float amp);
  // WAVE_SIN ... WAVE_POLYBLEP_SQUARE; WAVE_LAST and above play a sine.
  void SetWaveform(uint8_t waveform);
  // Restarts the cycle at a phase in turns (0 to 1).
  void Reset(float phase = 0.0f);

  // Advances the phase by one sample, then returns the waveform there times the
  // amplitude: a change made by a setter shows in the very next sample.
  float Process() {
    phase_ += increment_;
    return amp_ * Waveform(phase_);
  }

 private:
  float Waveform(uint32_t phase) const;

  float sample_rate_;
  // One full cycle is 2^32; the increment resolves fs / 2^32, 1.1e-5 Hz at 48 kHz.
  uint32_t phase_;
  uint32_t increment_;
  // Samples per cycle (1 / increment in turns), for the band-limiting corrections.
  float samples_per_cycle_;
  float amp_;
  uint8_t waveform_;
};

}  // namespace daisysp
