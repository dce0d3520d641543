// What the bench-test image shows: the four control inputs on the top row.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/display.h"
#include "host/world.h"
#include "support_bench.h"

namespace
{
struct Pass
{
    float       inputs[4];  // fractions of full scale on "C0", "C1", "G0", "G1"
    std::string top_row;
};

// Runs one pass per entry with its inputs and returns the top row each pass showed;
// checks on the way that the bottom row stays empty.
std::vector<std::string> TopRows(const std::vector<Pass>& passes)
{
    std::vector<std::string> rows;
    RunPasses(static_cast<int>(passes.size()), [&](int done) {
        if(done > 0)
        {
            rows.push_back(host::Display::Get().Row(0));
            EXPECT_EQ(host::Display::Get().Row(1), std::string(16, ' ')) << "pass " << done;
        }
        if(done < static_cast<int>(passes.size()))
            for(int k = 0; k < 4; ++k)
                host::World::Get().SetControlInput(k, passes[done].inputs[k]);
    });
    return rows;
}

std::vector<std::string> Expected(const std::vector<Pass>& passes)
{
    std::vector<std::string> rows;
    for(const Pass& pass : passes)
        rows.push_back(pass.top_row);
    return rows;
}

TEST(BenchDisplay, TopRowShowsEachInputTimes100TruncatedAtColumns0_4_8_12)
{
    const std::vector<Pass> passes = {
        {{0.f, 0.f, 0.f, 0.f}, "0   0   0   0   "},
        {{1.f, 1.f, 1.f, 1.f}, "99  99  99  99  "},
        {{0.505f, 0.123f, 0.999f, 0.0099f}, "50  12  99  0   "},
        {{0.f, 1.f, 0.f, 1.f}, "0   99  0   99  "},
    };
    EXPECT_EQ(TopRows(passes), Expected(passes));
}

TEST(BenchDisplay, ANumberThatGetsShorterLeavesNoStaleDigits)
{
    const std::vector<Pass> passes = {
        {{1.f, 1.f, 1.f, 1.f}, "99  99  99  99  "},
        {{0.075f, 0.055f, 0.f, 0.015f}, "7   5   0   1   "},
    };
    EXPECT_EQ(TopRows(passes), Expected(passes));
}
}  // namespace
