#include "decimator.h"

#include "clamp.h"

namespace daisysp
{

void Decimator::Init()
{
    held_ = 0;
    // Nothing left of a hold: the very first input is taken.
    hold_left_ = 0;
    SetDownsampleFactor(0.0f);
    SetBitcrushFactor(0.0f);
}

void Decimator::SetDownsampleFactor(float factor)
{
    const float limited = Clamp(factor, 0.0f, 1.0f);
    const float hold    = kMaxHold * limited * limited;
    // A hold under one sample takes every input.
    hold_length_ = hold > 1.0f ? static_cast<int32_t>(hold * kOneSample) : kOneSample;
    // A shorter hold takes effect now rather than after the rest of a long one.
    if(hold_left_ > hold_length_)
        hold_left_ = hold_length_;
}

void Decimator::SetBitcrushFactor(float factor)
{
    const int bits = static_cast<int>(16.0f * Clamp(factor, 0.0f, 1.0f));
    // The samples are 16-bit values sign-extended to 32 bits. Clearing fewer than 16 low
    // bits leaves the sign bits alone, so the result is the 16-bit one, sign-extended;
    // clearing all 16 leaves nothing in 16 bits, which the 32-bit mask of -65536 would
    // not give for negative samples, so it is zero.
    bit_mask_  = bits >= 16 ? 0 : -(int32_t{1} << bits);
    half_step_ = bits >= 16 ? 0 : (int32_t{1} << bits) >> 1;
    UpdateOutput();
}

}  // namespace daisysp
