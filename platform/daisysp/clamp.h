// Clamp: the range limit every module applies to its setters' arguments, one definition
// so that all of them treat NaN alike; and the limit the stages with memory put on their
// audio input. Included by the modules' sources, and by headers with inline setters.
#pragma once

#include <cmath>

namespace daisysp
{

// Limits x to [lo, hi]. NaN becomes lo, so a setter given NaN lands on a defined end of
// its range instead of passing NaN into the state. On ARM the two halves are fmaxf and
// fminf (which return the number when one argument is NaN), each one branch-free
// instruction on the Cortex-M7 (VMAXNM, VMINNM); elsewhere the same result from two
// comparisons, as x86 has no such instruction and would call the library.
inline float Clamp(float x, float lo, float hi)
{
#if defined(__GNUC__) && defined(__arm__) && defined(__ARM_FP)
    return __builtin_fminf(__builtin_fmaxf(x, lo), hi);
#else
    return x > lo ? (x < hi ? x : hi) : lo;
#endif
}

// Limits an audio sample to [-limit, limit] and reads NaN as silence. A stage with memory
// passes its input through this, so that no input (a NaN burst, an infinity, a huge
// value) can leave a non-finite number in its state: once such input has passed, the
// stage sounds as if it had been silence or a full-scale step. In-range samples take the
// first test only.
inline float LimitSample(float x, float limit)
{
    return std::fabs(x) <= limit ? x : (x > 0.0f ? limit : (x < 0.0f ? -limit : 0.0f));
}

}  // namespace daisysp
