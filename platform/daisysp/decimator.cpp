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
    SetBits(0);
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

void Decimator::SetBits(int bits)
{
    bits_ = bits;
    UpdateOutput();
}

}  // namespace daisysp
