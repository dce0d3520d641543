// Fixed point: reading the fractions of the modules' fixed-point delays as floats, in as
// few instructions as the Cortex-M7 allows and with the same bits everywhere.
#pragma once

#include <cstdint>

namespace daisysp
{

// fixed / 2^frac_bits. The Cortex-M7 converts a fixed-point word with its scaling in one
// instruction (VCVT with a fraction-bit count), which the compiler uses on its own only
// where the scale has not been moved into a register first; elsewhere a conversion and a
// multiplication by a power of two, which is exact: the same value.
template <int frac_bits>
inline float FromFixed(int32_t fixed)
{
    static_assert(frac_bits >= 1 && frac_bits <= 30, "a scale the conversion and int32_t both hold");
#if defined(__GNUC__) && defined(__arm__) && defined(__ARM_FP)
    float value;
    __asm__("vmov %0, %1\n\tvcvt.f32.s32 %0, %0, #%c2" : "=t"(value) : "r"(fixed), "i"(frac_bits));
    return value;
#else
    return static_cast<float>(fixed) * (1.0f / static_cast<float>(int32_t{1} << frac_bits));
#endif
}

// The low 16 bits of `fixed` as a fraction, 0 to 1 - 2^-16: the fractional part of a
// fixed-point number with 16 fraction bits, however many integer bits lie above. The
// Cortex-M7 converts the low half of a register as a 16-bit fixed-point number, so no
// mask is needed.
inline float LowHalfAsFraction(int32_t fixed)
{
#if defined(__GNUC__) && defined(__arm__) && defined(__ARM_FP)
    float fraction;
    __asm__("vmov %0, %1\n\tvcvt.f32.u16 %0, %0, #16" : "=t"(fraction) : "r"(fixed));
    return fraction;
#else
    return static_cast<float>(fixed & 0xFFFF) * (1.0f / 65536.0f);
#endif
}

}  // namespace daisysp
