// Decimator: sample-rate reduction by holding each taken input for several samples, and
// bit reduction by rounding a 16-bit quantisation to a coarser grid (its low bits
// cleared after rounding, so the error is centred and adds no DC).
#pragma once

#include <cstdint>

#include "clamp.h"

namespace daisysp
{

class Decimator
{
  public:
    // Hold length in samples at a downsample factor of 1; it grows with the factor squared.
    static constexpr float kMaxHold = 96.0f;

    // Downsample factor 0 (every sample taken), bit-crush factor 0 (16 bits kept).
    void Init();

    // 0 to 1 (limited; NaN reads as 0): each taken input is held 96 x factor^2 samples on
    // average, at least one (below about 0.1 every input passes).
    void SetDownsampleFactor(float factor);
    // 0 to 1 (limited; NaN reads as 0): the low (int)(16 x factor) bits are removed,
    // rounding to the nearest value that remains. Inline, and a factor that removes as
    // many bits as before changes nothing: a modulated factor sets it every sample.
    void SetBitcrushFactor(float factor)
    {
        const int bits = static_cast<int>(16.0f * Clamp(factor, 0.0f, 1.0f));
        if(bits != bits_)
            SetBits(bits);
    }

    // Inputs beyond +-1 are clipped there, NaN is taken as 0.
    float Process(float in)
    {
        hold_left_ -= kOneSample;
        if(hold_left_ <= 0)
        {
            hold_left_ += hold_length_;
            held_ = Quantise(in);
            UpdateOutput();
        }
        return output_;
    }

  private:
    void SetBits(int bits);

    // Hold lengths in samples as 16.16 fixed point: integer steps keep the count exact
    // and cheap, and the fraction gives the average hold of a non-integer length.
    static constexpr int32_t kOneSample = 65536;

    // Adding half a step of the coarse grid before clearing the bits rounds to the nearest
    // step (clearing alone rounds down, a DC offset of half a step). The samples are
    // 16-bit values sign-extended to 32 bits. Clearing fewer than 16 low bits leaves the
    // sign bits alone, so the result is the 16-bit one, sign-extended; clearing all 16
    // leaves nothing in 16 bits, which the 32-bit mask of -65536 would not give for
    // negative samples, so it is zero. Everything follows from the one word bits_, so a
    // setter that an interrupt's setter cuts into cannot leave a mixed state behind.
    void UpdateOutput()
    {
        const int32_t bits    = bits_;
        const int32_t step    = int32_t{1} << (bits & 15);
        const int32_t rounded = bits >= 16 ? 0 : (held_ + (step >> 1)) & -step;
        output_               = static_cast<float>(rounded) * (1.0f / 32768.0f);
    }

    // To the nearest step of the 16-bit grid. The sum is positive, so the conversion's
    // truncation rounds it down, to nearest once the 0.5 is in.
    static int32_t Quantise(float in)
    {
        // Written so that NaN fails both comparisons and becomes 0.
        const float x = in > -1.0f ? (in < 1.0f ? in : 1.0f) : (in <= -1.0f ? -1.0f : 0.0f);
        return static_cast<int32_t>(x * 32767.0f + 32768.5f) - 32768;
    }

    int32_t hold_length_;  // at least kOneSample
    int32_t hold_left_;    // a new input is taken when this runs out
    int32_t held_;         // the held input as a 16-bit sample
    int32_t bits_;         // the low bits removed from the 16-bit pattern, 0 to 16
    // The held sample with its bits removed, as returned until the next one is taken: the
    // bits are removed once per taken input, or when the bit-crush factor changes.
    float output_;
};

}  // namespace daisysp
