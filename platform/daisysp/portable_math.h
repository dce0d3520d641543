// Portable math: the few elementary functions the modules' setters need, in plain float
// arithmetic, so they give the same bits on the host, the board and in the browser.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

namespace daisysp
{
namespace portable
{

// C libraries disagree in the last bit of their float functions (and newlib's compute in
// double, which also pulls several kilobytes of double-precision code into the board's
// image). IEEE float arithmetic (+, -, *, / and the square root) is correctly rounded, so
// it gives the same bits everywhere as long as the compiler neither contracts nor
// reorders it, which the builds ensure (-ffp-contract=off, no fast-math).

// 2^x for x from -126 to 127, relative error below 2e-7. The exponent is split into an
// integer, which goes straight into the float's exponent field, and a remainder in
// [-0.5, 0.5], whose power comes from the Taylor series of e^(r ln 2) to the seventh
// power.
inline float Exp2(float x)
{
    x                 = x > -126.0f ? (x < 127.0f ? x : 127.0f) : -126.0f;
    const float shift = x >= 0.0f ? 0.5f : -0.5f;
    const int   whole = static_cast<int>(x + shift);
    const float r     = (x - static_cast<float>(whole)) * 0.6931471806f;
    // e^r = 1 + r (1 + r/2 (1 + r/3 (...))); the first term left out is below 6e-9.
    float p = 1.0f;
    for(int n = 7; n >= 1; --n)
        p = 1.0f + r / static_cast<float>(n) * p;
    const uint32_t bits = static_cast<uint32_t>(whole + 127) << 23;
    float          scale;
    std::memcpy(&scale, &bits, sizeof scale);
    return p * scale;
}

// 1 - e^(-y) for y >= 0, accurate to a few units in the last place also where the result
// is tiny (y of 1e-7 and less), where 1 - Exp2(...) would cancel to nothing.
inline float OneMinusExpNeg(float y)
{
    if(y >= 0.5f)
        return 1.0f - Exp2(-y * 1.4426950409f);
    // y - y^2/2! + y^3/3! - ... to the ninth power: the first term left out is below 3e-10.
    float sum = 0.0f;
    for(int n = 9; n >= 1; --n)
        sum = y / static_cast<float>(n) * (1.0f - sum);
    return sum;
}

// sin(x) for |x| <= pi/2, absolute error below 1e-7 (the Taylor series to x^13).
inline float Sin(float x)
{
    const float x2  = x * x;
    float       sum = 1.0f;
    for(int n = 13; n >= 3; n -= 2)
        sum = 1.0f - x2 / static_cast<float>(n * (n - 1)) * sum;
    return x * sum;
}

// The square root, correctly rounded everywhere (IEEE requires it). On the Cortex-M7 it is
// the one VSQRT instruction: std::sqrt would add a test and a library call for negative
// arguments, only to set errno.
inline float Sqrt(float x)
{
#if defined(__GNUC__) && defined(__ARM_FP) && (__ARM_FP & 4)
    float root;
    __asm__("vsqrt.f32 %0, %1" : "=t"(root) : "t"(x));
    return root;
#else
    return std::sqrt(x);
#endif
}

// sum + a b, the product rounded before the sum, as in the plain expression: not fused,
// so the same bits everywhere. On the Cortex-M7 that is the one VMLA instruction, which
// the compiler leaves unused for this core, spending a multiply and an add instead.
inline float MultiplyAdd(float sum, float a, float b)
{
#if defined(__GNUC__) && defined(__arm__) && defined(__ARM_FP) && (__ARM_FP & 4)
    __asm__("vmla.f32 %0, %1, %2" : "+t"(sum) : "t"(a), "t"(b));
    return sum;
#else
    return sum + a * b;
#endif
}

// a b + c rounded once, as std::fmaf, in double-precision arithmetic: for processors
// without a fused multiply-add instruction (WebAssembly, an x86 host built for any
// x86-64), where std::fmaf is a library call; this is a few instructions inline, with
// no dependence on the C library's emulation. The product of two floats is exact in a double and the sum is rounded
// once there; rounding that to float gives the fused result unless the double lies
// exactly halfway between two floats (where the first rounding may have decided the
// tie), or in the float's subnormal range (where the halfway points lie at other bits).
// There the double is rounded to odd instead: moved one step towards the exact sum
// (whose remainder the two-sum gives exactly) unless its last bit is odd already, which
// a rounding to float then rounds correctly, as 53 bits leave room enough.
inline float FusedMultiplyAddInDouble(float a, float b, float c)
{
    const double product = static_cast<double>(a) * static_cast<double>(b);
    const double addend  = static_cast<double>(c);
    double       sum     = product + addend;
    uint64_t     bits;
    std::memcpy(&bits, &sum, sizeof bits);
    constexpr uint64_t kBelowFloatPrecision = (uint64_t{1} << 29) - 1;  // the 29 bits a float drops
    constexpr uint64_t kHalfway             = uint64_t{1} << 28;
    constexpr uint64_t kSmallestNormalFloat = uint64_t{1023 - 126} << 52;
    const uint64_t     magnitude            = bits & ~(uint64_t{1} << 63);
    if(__builtin_expect((bits & kBelowFloatPrecision) == kHalfway || magnitude < kSmallestNormalFloat, 0))
    {
        const double back      = sum - product;
        const double remainder = (product - (sum - back)) + (addend - back);
        if(remainder != 0.0 && (bits & 1) == 0)
        {
            bits += (remainder > 0.0) == (sum > 0.0) ? 1 : ~uint64_t{0};
            std::memcpy(&sum, &bits, sizeof sum);
        }
    }
    return static_cast<float>(sum);
}

// a b + c rounded once, the same bits on every target: the modules' inner loops use it
// where one instruction does two operations' work, as on the Cortex-M7 (and on an x86
// host that the build found to have FMA instructions).
inline float FusedMultiplyAdd(float a, float b, float c)
{
#if defined(__FMA__) || defined(__ARM_FEATURE_FMA)
    return std::fmaf(a, b, c);
#else
    return FusedMultiplyAddInDouble(a, b, c);
#endif
}

}  // namespace portable
}  // namespace daisysp
