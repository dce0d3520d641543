#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "portable_math.h"

namespace
{

namespace portable = daisysp::portable;

struct AccuracyCase
{
    const char*                   name;
    std::function<float(float)>   function;
    std::function<double(double)> reference;
    double                        lo;
    double                        hi;
    bool                          logarithmic;  // sample the range by ratio, not by step
    double                        relative_error;
};

// Each function over the range its callers use, against the double-precision result.
TEST(PortableMath, EachFunctionIsAccurateOverTheRangeItServes)
{
    const AccuracyCase cases[] = {
        {"Exp2", portable::Exp2, [](double x) { return std::exp2(x); }, -126.0, 127.0, false, 2e-7},
        {"Exp2 near 0", portable::Exp2, [](double x) { return std::exp2(x); }, -1.0, 7.0, false, 2e-7},
        // The envelope's rates: tiny for segments of 100 s, up to 1 - e^-9.2 for one step.
        {"OneMinusExpNeg", portable::OneMinusExpNeg, [](double y) { return -std::expm1(-y); }, 1e-9, 10.0,
         true, 4e-7},
        {"Sin", portable::Sin, [](double x) { return std::sin(x); }, 1e-6, 1.5707963, true, 3e-7},
        {"Sqrt", portable::Sqrt, [](double x) { return std::sqrt(x); }, 1.0, 1e12, true, 6e-8},
    };
    constexpr int kPoints = 20000;
    for(const AccuracyCase& c : cases)
    {
        double worst = 0.0, worst_at = c.lo;
        for(int i = 0; i <= kPoints; ++i)
        {
            const double t        = static_cast<double>(i) / kPoints;
            const float  x        = static_cast<float>(c.logarithmic ? c.lo * std::pow(c.hi / c.lo, t)
                                                                     : c.lo + (c.hi - c.lo) * t);
            const double expected = c.reference(static_cast<double>(x));
            const double error =
                std::fabs(static_cast<double>(c.function(x)) - expected) / std::fabs(expected);
            if(error > worst)
            {
                worst    = error;
                worst_at = x;
            }
        }
        EXPECT_LE(worst, c.relative_error) << c.name << " at " << worst_at;
        char figure[32];
        std::snprintf(figure, sizeof figure, "%.2e", worst);
        RecordProperty(std::string(c.name) + " relative error", figure);
    }
}

TEST(PortableMath, Exp2IsExactAtWholePowersAndLimitsItsArgument)
{
    for(int k = -126; k <= 127; ++k)
        EXPECT_EQ(portable::Exp2(static_cast<float>(k)), std::ldexp(1.0f, k)) << k;
    EXPECT_EQ(portable::Exp2(-1000.0f), std::ldexp(1.0f, -126));
    EXPECT_EQ(portable::Exp2(1000.0f), std::ldexp(1.0f, 127));
}

uint32_t BitsOf(float x)
{
    uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

// The fused multiply-add in double precision (what targets without the instruction use)
// gives std::fmaf's bits, also where a sum rounded in double would not: a product exactly halfway between two floats with a tiny addend either side (the
// double drops the addend and rounds the tie to even), results in the float's subnormal
// range, signed zeros, overflow.
TEST(PortableMath, FusedMultiplyAddInDoubleGivesTheCorrectlyRoundedResult)
{
    const float one_and_a_bit = 1.0f + std::ldexp(1.0f, -12);  // its square lies halfway
    struct Case
    {
        float a, b, c;
    };
    const Case cases[] = {
        {one_and_a_bit, one_and_a_bit, std::ldexp(1.0f, -60)},
        {one_and_a_bit, one_and_a_bit, -std::ldexp(1.0f, -60)},
        {one_and_a_bit, -one_and_a_bit, std::ldexp(1.0f, -60)},
        {one_and_a_bit, one_and_a_bit, 0.0f},
        {std::ldexp(1.0f, -70), std::ldexp(1.0f, -70), std::ldexp(1.0f, -149)},
        {std::ldexp(1.5f, -75), std::ldexp(1.5f, -75), -std::ldexp(1.0f, -148)},
        {std::ldexp(1.0f, -130), 0.75f, std::ldexp(1.0f, -149)},
        {-0.0f, 1.0f, -0.0f},
        {0.0f, -1.0f, -0.0f},
        {1.0f, 1.0f, -1.0f},
        {3.0e38f, 2.0f, -1.0f},
        {std::ldexp(1.0f, 64), std::ldexp(1.0f, 64), -3.0e38f},
    };
    for(const Case& c : cases)
        EXPECT_EQ(BitsOf(portable::FusedMultiplyAddInDouble(c.a, c.b, c.c)), BitsOf(std::fmaf(c.a, c.b, c.c)))
            << c.a << " * " << c.b << " + " << c.c;

    // And over random operands of every scale the modules meet, where products and
    // addends of like size cancel and round in every way.
    uint32_t state     = 12345;
    auto     next      = [&state] { return state = state * 1664525u + 1013904223u; };
    auto     random_of = [&](int spread) {
        const float mantissa = 1.0f + static_cast<float>(next() >> 9) * (1.0f / 8388608.0f);
        const int   exponent = static_cast<int>(next() % (2 * spread + 1)) - spread;
        return std::ldexp((next() & 1) ? mantissa : -mantissa, exponent);
    };
    int differing = 0;
    for(int i = 0; i < 2000000; ++i)
    {
        const int   spread = (i & 1) ? 4 : 40;
        const float a = random_of(spread), b = random_of(spread), c = random_of(2 * spread);
        differing += BitsOf(portable::FusedMultiplyAddInDouble(a, b, c)) != BitsOf(std::fmaf(a, b, c));
    }
    EXPECT_EQ(differing, 0);
}

}  // namespace
