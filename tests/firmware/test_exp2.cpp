// 2^x as the oscillator pitch takes it: within one float step of the exact value
// over every exponent the audio path can meet, exact for whole exponents, and the
// edge values of the function.
#include <gtest/gtest.h>
#include <math.h>

#include <limits>

#include "main.h"

namespace
{
// The distance in float steps between a float and the exact (double) value.
double UlpError(float value, double exact)
{
    const double step = (double)nextafterf((float)exact, INFINITY) - (double)(float)exact;
    return fabs((double)value - exact) / step;
}

TEST(Exp2, StaysWithinOneFloatStepOfTheExactValue)
{
    double worst = 0.0;
    for(float x = -40.0f; x <= 40.0f; x += 1.0f / 1024.0f)
    {
        const double error = UlpError(UtilExp2(x), exp2((double)x));
        worst              = error > worst ? error : worst;
        ASSERT_LE(error, 1.0) << "x = " << x;
    }
    EXPECT_GT(worst, 0.0) << "the sweep met rounded values";
}

TEST(Exp2, IsExactForWholeExponents)
{
    for(int n = -126; n <= 127; n++)
        ASSERT_EQ(UtilExp2((float)n), (float)ldexp(1.0, n)) << "2^" << n;
}

struct EdgeCase
{
    float x;
    float expected;
};

TEST(Exp2, EdgeValues)
{
    const float    inf     = std::numeric_limits<float>::infinity();
    const EdgeCase cases[] = {
        {-126.5f, 0.0f}, {-1000.0f, 0.0f}, {-inf, 0.0f}, {127.5f, inf}, {inf, inf},
    };
    for(const EdgeCase& c : cases)
        EXPECT_EQ(UtilExp2(c.x), c.expected) << "x = " << c.x;
    EXPECT_TRUE(isnan(UtilExp2(std::numeric_limits<float>::quiet_NaN())));
}
}  // namespace
