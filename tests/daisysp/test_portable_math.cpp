#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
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

}  // namespace
