// newlib (the Cortex-M7 image's C library) against glibc (the host's) on the maths
// functions the firmware and the DSP kit have called, over the arguments they gave
// them. Where the two round a result differently, the host and the chip would compute
// different samples: this says where and by how much, for any code that calls them.
#include <gtest/gtest.h>
#include <string.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "libm_values.h"
#include "support_m7.h"

namespace
{
using namespace libm_values;

// Distance in units in the last place between two finite values of one sign.
template <typename T>
int64_t Ulps(T a, T b)
{
    using Bits = typename std::conditional<sizeof(T) == 4, int32_t, int64_t>::type;
    Bits x, y;
    memcpy(&x, &a, sizeof a);
    memcpy(&y, &b, sizeof b);
    return x > y ? static_cast<int64_t>(x - y) : static_cast<int64_t>(y - x);
}

struct Agreement
{
    int     differing = 0;
    int64_t most_ulps = 0;
};

class NewlibAgainstGlibc : public testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        sim_test::ScratchDir dir;
        const std::string    command = "cd '" + dir.Path("") + "' && qemu-system-arm -M mps2-an500 -cpu cortex-m7 "
                                    "-nographic -semihosting-config enable=on,target=native "
                                    "-icount shift=0,sleep=off -kernel '" + m7_test::Image("libm_values.elf") +
                                    "' </dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0);
        const std::string bytes = dir.Read(kOutputFile);
        size_t            at    = 0;
        for(int function = 0; function < kFunctions; ++function)
            for(int i = 0; i < kPoints; ++i)
            {
                const double expected = Evaluate(function, Argument(function, i));
                int64_t      ulps;
                if(function <= kSinf)
                {
                    float value;
                    ASSERT_LE(at + sizeof value, bytes.size());
                    memcpy(&value, bytes.data() + at, sizeof value);
                    at += sizeof value;
                    ulps = Ulps(value, static_cast<float>(expected));
                }
                else
                {
                    double value;
                    ASSERT_LE(at + sizeof value, bytes.size());
                    memcpy(&value, bytes.data() + at, sizeof value);
                    at += sizeof value;
                    ulps = Ulps(value, expected);
                }
                agreement_[function].differing += ulps != 0;
                agreement_[function].most_ulps = std::max(agreement_[function].most_ulps, ulps);
            }
    }

    static Agreement agreement_[kFunctions];
};

Agreement NewlibAgainstGlibc::agreement_[kFunctions];

TEST_F(NewlibAgainstGlibc, SinglePrecisionFunctionsOfTheAudioPathAgreeExactly)
{
    // powf (pitch from a MIDI note or an LFO) and expf (the overdrive's gain from a
    // modulated drive) would run at every frame; any difference would reach the output.
    for(int function : {kPowf2, kExpf})
        EXPECT_EQ(agreement_[function].differing, 0)
            << kRanges[function].name << ": " << agreement_[function].differing << " of " << kPoints
            << " results differ, by up to " << agreement_[function].most_ulps << " ulp";
}

TEST_F(NewlibAgainstGlibc, OtherFunctionsDifferByOneUlpAtMost)
{
    // The double-precision functions computed tables and envelope rates at set-up,
    // rounded to float afterwards, where a last-bit difference in double rarely
    // survives into a sample. newlib's double sin rounds
    // about 3 % of these arguments the other way from glibc's; the rest agree. Each
    // is bounded here so that a change of either library shows.
    for(int function : {kSinf, kExp, kSin, kExpm1, kLog})
    {
        EXPECT_LE(agreement_[function].most_ulps, 1) << kRanges[function].name;
        RecordProperty(kRanges[function].name, agreement_[function].differing);
        std::printf("%-12s %5d of %d results differ from glibc, by up to %lld ulp\n", kRanges[function].name,
                    agreement_[function].differing, kPoints,
                    static_cast<long long>(agreement_[function].most_ulps));
    }
}
}  // namespace
