// Settle: how the state of a feedback loop (filter states, delay-line contents) ends a
// tail and sheds a bad value, the same on every processor.
#pragma once

#include <cstdint>
#include <cstring>

namespace daisysp
{

// Magnitudes below this (2^-50, 8.9e-16) are taken as silence: a decaying loop reaches
// exact zero there instead of running on through denormal numbers, which are slow on many
// processors. Flush-to-zero modes of the hardware are not relied on (the host and the
// board differ). A power of two, so that the tests below need no constants from memory.
constexpr float kSettleLevel = 8.8817841970012523e-16f;

// x, or 0 when |x| is below kSettleLevel or x is not finite (NaN, +-inf): a loop that took
// in a bad sample drops it instead of carrying it for ever. One shifted subtraction and
// one unsigned comparison on the bit pattern, with no branch on the data: shifted left by
// one the pattern loses its sign, and minus kSettleLevel's it is below the span up to
// infinity's only for magnitudes in [kSettleLevel, largest finite float].
inline float Settle(float x)
{
    constexpr uint32_t kLow      = 0x26800000u << 1;  // bits of kSettleLevel
    constexpr uint32_t kInfinity = 0x7F800000u << 1;
    uint32_t           bits;
    std::memcpy(&bits, &x, sizeof bits);
    uint32_t minus_low;
#if defined(__GNUC__) && defined(__arm__)
    // Both constants would fit in the instructions, but then the shift and the subtraction
    // take two; from a register they take one. Set by an instruction the compiler cannot
    // see into, it stays in one register for every Settle of a loop.
    __asm__("mov %0, %1" : "=r"(minus_low) : "i"(0u - kLow));
#else
    minus_low = 0u - kLow;
#endif
    const bool keep = (bits << 1) + minus_low < kInfinity - kLow;
    return keep ? x : 0.0f;
}

// A loop can settle its state more cheaply when it keeps that state scaled by
// kSettleScale (a power of two, so the scaling is exact both ways and changes no
// rounding) and truncates it toward zero at every step. Every float from 2^23 up is a
// whole number, so states above 2^-27 in real units pass untouched; below that,
// truncation drops less than one unit (kSettleLevel in real units), and every state is 0
// or at least one unit, never near the denormals. Truncation only ever shrinks a
// magnitude, so a tail with no input ends at exact zero. One instruction on the
// Cortex-M7 (VRINTZ) and in WebAssembly (f32.trunc), exact everywhere. The loop's input
// must be finite: a NaN or an infinity would stay.
constexpr float kSettleScale = 1125899906842624.0f;  // 2^50
static_assert(kSettleScale * kSettleLevel == 1.0f, "a unit of the scaled state is kSettleLevel");

inline float SettleScaled(float scaled)
{
    return __builtin_truncf(scaled);
}

}  // namespace daisysp
