// Oscillator: sine, triangle, saw, ramp and square, plain or band-limited, on a 32-bit
// phase accumulator so audio tones and sub-hertz LFOs both hold their frequency.
#pragma once

#include <cstdint>

#include "clamp.h"
#include "portable_math.h"

namespace daisysp
{

class Oscillator
{
  public:
    enum
    {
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
    // The band-limited waveforms differ from the plain ones within this many samples of
    // each jump or corner, on either side.
    static constexpr int kEdgeSamples = 6;

    // Sine, 440 Hz, amplitude 0.5, phase 0.
    void Init(float sample_rate);

    // 0 Hz (a held value) to half the sample rate; negative and NaN read as 0, anything
    // above as half the sample rate. Inline, as a modulated pitch sets it every sample:
    // the increment and the corrections' reach only, both integers and no division (the
    // corrections work out the cycle's length from the increment, on the few samples
    // that take one).
    void SetFreq(float freq)
    {
        const float limited = Clamp(freq, 0.0f, max_freq_);
        // Rounded to the nearest count. A float product is good to 6e-8 of the frequency,
        // also for the 895 counts of a 0.01 Hz LFO (a float phase, not a float increment,
        // is what loses low rates); the Nyquist limit keeps the count within 2^31.
        increment_ = static_cast<uint32_t>(limited * counts_per_hz_ + 0.5f);
        // The reach: kEdgeSamples samples' worth, and the 255 counts past it where Turns(),
        // which drops the low 8 bits, still reads a sample as inside; in units of 8 counts,
        // kEdgeSamples / 2 per quarter increment, rounded up. At high pitches it covers
        // the whole cycle, so that every phase takes the corrections' tests.
        static_assert(kEdgeSamples % 2 == 0, "a whole number of units per quarter increment");
        constexpr uint32_t kPerQuarterIncrement = kEdgeSamples / 2;
        edge_reach_ = kPerQuarterIncrement * (increment_ >> 2) + kPerQuarterIncrement + 256u / 8u;
    }
    // The output is the waveform, peak 1, times this. Inline, as a modulated amplitude
    // sets it every sample: a minimum and a maximum, and NaN read as 0.
    void SetAmp(float amp) { amp_ = amp == amp ? Clamp(amp, -kMaxAmp, kMaxAmp) : 0.0f; }
    // WAVE_SIN ... WAVE_POLYBLEP_SQUARE; WAVE_LAST and above play a sine.
    void SetWaveform(uint8_t waveform);
    // Restarts the cycle at a phase in turns, 0 to 1 (anything else, NaN too, reads as 0).
    void Reset(float phase = 0.0f);

    // Advances the phase by one sample, then returns the waveform there times the
    // amplitude: a change made by a setter shows in the very next sample.
    float Process();

  private:
    static constexpr uint32_t kHalfTurn    = 0x80000000u;
    static constexpr uint32_t kQuarterTurn = 0x40000000u;

    // The phase in turns, [0, 1), from its top 24 bits (exact in a float).
    static float Turns(uint32_t phase) { return static_cast<float>(phase >> 8) * (1.0f / 16777216.0f); }

    // 1 - 2 turns, from the same 24 bits: their distance to the value 1 stands, times
    // 2^-23, the whole difference exactly; one conversion, no float arithmetic.
    static float FallingSaw(uint32_t phase)
    {
        constexpr int32_t kOne = 1 << 23;
        return static_cast<float>(kOne - static_cast<int32_t>(phase >> 8)) * (1.0f / 8388608.0f);
    }

    static float Square(uint32_t phase) { return phase < kHalfTurn ? 1.0f : -1.0f; }

    // A triangle in phase with the sine: 0 at phase 0, 1 at a quarter turn, -1 at three
    // quarters.
    static float Triangle(uint32_t phase) { return TriangleOfShifted(phase + kQuarterTurn); }

    // The triangle from the phase a quarter turn on, where its trough lies at 0 and its
    // peak at half a turn: the shifted phase folds into a rising half, [0, 2^31), which
    // centred on 0 is the triangle in units of 2^-30.
    static float TriangleOfShifted(uint32_t shifted)
    {
        const uint32_t folded = shifted ^ (0u - (shifted >> 31));
        return static_cast<float>(static_cast<int32_t>(folded - kQuarterTurn)) * (1.0f / 1073741824.0f);
    }

    // sin(pi x / 2) on [-1, 1] by an odd polynomial of degree 7 (worst error 6e-7, about
    // -124 dB): applied to the triangle it gives the sine for the whole cycle.
    static float SineOfTriangle(float x)
    {
        constexpr float kHalfPi = 1.5707963267948966f;
        constexpr float c1      = 0.9999966f * kHalfPi;
        constexpr float c3      = -0.1666483f * kHalfPi * kHalfPi * kHalfPi;
        constexpr float c5      = 0.0083063f * kHalfPi * kHalfPi * kHalfPi * kHalfPi * kHalfPi;
        constexpr float c7 =
            -0.00018364f * kHalfPi * kHalfPi * kHalfPi * kHalfPi * kHalfPi * kHalfPi * kHalfPi;
        const float x2 = x * x;
        return x
               * portable::MultiplyAdd(c1, x2,
                                       portable::MultiplyAdd(c3, x2, portable::MultiplyAdd(c5, x2, c7)));
    }

    // How far `phase` lies from phase 0, either way round: its size as a signed count
    // (one less below 0, which only widens the tests below by a count).
    static uint32_t Distance(uint32_t phase) { return phase ^ (0u - (phase >> 31)); }

    // Whether a jump or corner at phase 0 (or, at high pitches, any of its repeats) lies
    // within the corrections' reach of `phase`, on either side.
    bool NearEdge(uint32_t phase) const { return (Distance(phase) >> 3) <= edge_reach_; }
    // The same for a pair of them half a turn apart (the square's two jumps, the
    // triangle's two corners): the phase doubled stands twice as far from phase 0 as
    // the phase from the nearer of the two, so one test covers both.
    bool NearEitherOfTwoEdges(uint32_t phase) const { return (Distance(phase << 1) >> 4) <= edge_reach_; }

    // The band-limited waveforms near their jumps or corners, times the amplitude. Out
    // of line, and reached by a tail call, so that Process itself saves no registers.
    float BandLimitedTriangle(uint32_t shifted) const;
    float BandLimitedSaw(uint32_t phase) const;
    float BandLimitedSquare(uint32_t phase) const;

    // What the band-limiting adds near the jumps of +2 at phase 0 of every cycle, and near
    // the corners at phase 0 where the slope rises by 8 per cycle.
    float JumpCorrection(uint32_t phase) const;
    float CornerCorrection(uint32_t phase) const;
    float SamplesPerCycle() const;

    float max_freq_;       // half the sample rate
    float counts_per_hz_;  // 2^32 / sample rate
    // One full cycle is 2^32; the increment resolves fs / 2^32, 1.1e-5 Hz at 48 kHz.
    uint32_t phase_;
    uint32_t increment_;
    // How many phase counts from a jump or corner a correction is needed, in units of 8
    // counts: so it fits 32 bits without a limit even when it exceeds the cycle.
    uint32_t edge_reach_;
    float    amp_;
    uint8_t  waveform_;
};

}  // namespace daisysp
