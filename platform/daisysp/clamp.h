// Clamp: the range limit every module applies to its setters' arguments, one definition
// so that all of them treat NaN alike. Included by the modules' sources only.
#pragma once

namespace daisysp
{

// Limits x to [lo, hi]. NaN fails the first test and becomes lo, so a setter given NaN
// lands on a defined end of its range instead of passing NaN into the state.
inline float Clamp(float x, float lo, float hi)
{
    return x > lo ? (x < hi ? x : hi) : lo;
}

}  // namespace daisysp
