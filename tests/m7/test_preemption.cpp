// The audio interrupt preempts the control loop on the Cortex-M7 as the codec's DMA
// interrupt does on the board. The loop's phase against the interrupt is moved across
// the block (--m7-wake-delay) while the buttons are walked through the pages and the
// settings are saved and loaded back; at every phase the defaults never overrun, the
// output stays finite, and the audio equals the host's, where the loop runs between
// blocks: no block ever computed from settings half-way through a change.
#include <gtest/gtest.h>

#include <cmath>

#include "support_m7.h"

namespace
{
using m7_test::Render;
using sim_test::ScratchDir;

// Cursor moves, pages opened and left, the settings saved and loaded back: nothing
// that changes the sound, and passes of the loop long and short.
constexpr const char* kWalk =
    "Right\nSelect\nRight\nUp\nRight\nUp\nLeft 3\nDown\nRight 9\nSelect\nRight 3\nLeft 4\n"
    "Right 5\nSelect\nRight 2\nLeft 3\nRight\nSelect\nRight 2\nUp\nLeft 3\n";

class Preemption : public testing::TestWithParam<uint32_t>
{
};

TEST_P(Preemption, LoopPreemptedAnywhereLeavesTheSoundAsBetweenBlocks)
{
    ScratchDir dir;
    dir.Write("walk.press", kWalk);
    const std::vector<std::string> args = {"--fresh-flash", "--script", "walk.press", "--signal", "sine:330:0.5",
                                           "--stop-at", "3.2", "--m7-wake-delay", std::to_string(GetParam())};
    const m7_test::RenderOutputs m7 = Render(dir, "m7", args);
    ASSERT_EQ(m7.run.exit_code, 0) << m7.run.err;
    const std::vector<std::string> host_args(args.begin(), args.end() - 2);
    const m7_test::RenderOutputs   host = Render(dir, "host", host_args);
    ASSERT_EQ(host.run.exit_code, 0) << host.run.err;

    m7_test::BlockLine blocks;
    ASSERT_TRUE(m7_test::ParseBlockLine(m7.run.err, &blocks)) << m7.run.err;
    EXPECT_EQ(blocks.overruns, 0u);
    for(float x : m7.audio.samples)
        ASSERT_TRUE(std::isfinite(x));
    EXPECT_EQ(m7.audio.samples, host.audio.samples);
    // A pass of the loop takes a few thousand instructions: late in the block the
    // interrupt comes in the middle of its work.
    if(GetParam() >= 396000)
    {
        EXPECT_GT(blocks.preemptions, 0u);
    }
}

// Instructions from each block boundary to the loop's wake-up: right after the
// interrupt, mid-block, and the last few thousand instructions before the next one,
// where the interrupt falls 4000 down to 100 instructions into each pass.
INSTANTIATE_TEST_SUITE_P(WakeDelays, Preemption,
                         testing::Values(0u, 200000u, 394000u, 396000u, 397000u, 398000u, 399000u, 399600u,
                                         399900u));
}  // namespace
