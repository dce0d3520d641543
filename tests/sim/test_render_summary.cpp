// The render summary's host-time figures: a high percentile that a few blocks
// delayed by the machine's scheduler do not move, unlike the worst block.
#include <gtest/gtest.h>

#include "render/render_summary.h"

using huxsim::BlockTimes;

namespace
{
struct PercentileCase
{
    const char* name;
    int         usual_blocks;  // at 10 us
    int         slow_blocks;   // at 5 ms, as when the process was not scheduled
    double      p99;
};

void PrintTo(const PercentileCase& c, std::ostream* os)
{
    *os << c.name;
}

class BlockPercentile : public testing::TestWithParam<PercentileCase>
{};
}  // namespace

TEST_P(BlockPercentile, IsWithinABinOfTheTrueOne)
{
    BlockTimes times;
    for(int i = 0; i < GetParam().usual_blocks; ++i)
        times.Add(10e-6);
    for(int i = 0; i < GetParam().slow_blocks; ++i)
        times.Add(5e-3);
    EXPECT_NEAR(times.Percentile(0.99), GetParam().p99, GetParam().p99 * 0.011);
    const double mean = (GetParam().usual_blocks * 10e-6 + GetParam().slow_blocks * 5e-3)
                        / (GetParam().usual_blocks + GetParam().slow_blocks);
    EXPECT_NEAR(times.Mean(), mean, mean * 1e-9) << "the mean counts every block";
}

INSTANTIATE_TEST_SUITE_P(RenderSummary, BlockPercentile,
                         testing::Values(PercentileCase{"AllAlike", 1000, 0, 10e-6},
                                         PercentileCase{"OneInAThousandSlow", 999, 1, 10e-6},
                                         PercentileCase{"OnePercentSlow", 990, 10, 10e-6},
                                         PercentileCase{"TwoPercentSlow", 980, 20, 5e-3}),
                         [](const testing::TestParamInfo<PercentileCase>& info) { return info.param.name; });

TEST(RenderSummary, TimesBeyondTheBinsLandInTheEndBins)
{
    BlockTimes times;
    times.Add(0.0);
    times.Add(100.0);
    EXPECT_LE(times.Percentile(0.5), 1.1e-8);
    EXPECT_GE(times.Percentile(1.0), 0.99);
}
