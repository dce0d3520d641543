// The C library's maths functions that the audio path and the DSP kit's set-up have
// used, each over the range of arguments the engine gave it: shared by the Cortex-M7
// image that computes them with newlib and the host test that compares them with glibc.
#pragma once

#include <math.h>
#include <stdint.h>

namespace libm_values
{
constexpr const char* kOutputFile = "libm.out";
constexpr int         kPoints     = 20000;

enum Function
{
    kPowf2,   // powf(2, x): MIDI note to pitch, LFO to pitch
    kExpf,    // expf(x): the overdrive's drive to gain
    kSinf,    // sinf(x)
    kExp,     // exp(x), double: the overdrive's tables
    kSin,     // sin(x), double: the overdrive's tables
    kExpm1,   // expm1(x), double: envelope rates
    kLog,     // log(x), double: envelope rates
    kFunctions,
};

struct Range
{
    const char* name;
    double      low;
    double      high;
};

constexpr Range kRanges[kFunctions] = {
    {"powf(2, x)", -6.0, 7.0}, {"expf", -1.0, 8.0},    {"sinf", -3.14159265, 3.14159265},
    {"exp", -1.0, 8.0},       {"sin", 0.0, 1.5707963}, {"expm1", -20.0, 0.0},
    {"log", 1.0, 1.0e6},
};

// The i-th argument of a function, the same on every target.
inline double Argument(int function, int i)
{
    const Range& r = kRanges[function];
    return r.low + (r.high - r.low) * i / (kPoints - 1);
}

// A function at an argument, with whichever C library the program links: newlib on
// the image, glibc in the host test.
inline double Evaluate(int function, double x)
{
    const float xf = static_cast<float>(x);
    switch(function)
    {
        case kPowf2: return powf(2.0f, xf);
        case kExpf: return expf(xf);
        case kSinf: return sinf(xf);
        case kExp: return exp(x);
        case kSin: return sin(x);
        case kExpm1: return expm1(x);
        default: return log(x);
    }
}
}  // namespace libm_values
