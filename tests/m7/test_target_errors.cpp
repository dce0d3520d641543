// A render on the Cortex-M7 target that cannot run fails as any bad input does: exit
// status 2, an error that says what is wrong, and no output file left behind.
#include <gtest/gtest.h>

#include "support_m7.h"

namespace
{
using sim_test::ScratchDir;

TEST(TargetErrors, AMissingImageIsNamedAndNothingIsWritten)
{
    ScratchDir                 dir;
    const sim_test::ProgramRun run =
        dir.Huxsim({"render", "--fresh-flash", "--stop-at", "0.5", "--target", "m7", "--m7-image", "none.elf"});
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_NE(run.err.find("none.elf: no Cortex-M7 image there"), std::string::npos) << run.err;
    EXPECT_FALSE(dir.Exists("out.wav"));
}

TEST(TargetErrors, AnImageThatFailsIsReportedAndNothingIsWritten)
{
    ScratchDir dir;
    // The maths probe is a Cortex-M7 image, but not one that runs in a render's
    // world: it never asks for its inputs and writes none of the outputs.
    const sim_test::ProgramRun run = dir.Huxsim({"render", "--fresh-flash", "--stop-at", "0.5", "--target", "m7",
                                                 "--m7-image", m7_test::Image("libm_values.elf")});
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_NE(run.err.find("the Cortex-M7 run failed"), std::string::npos) << run.err;
    EXPECT_FALSE(dir.Exists("out.wav"));
}

TEST(TargetErrors, AnUnknownTargetIsRefused)
{
    ScratchDir                 dir;
    const sim_test::ProgramRun run = dir.Huxsim({"render", "--fresh-flash", "--stop-at", "0.5", "--target", "m4"});
    EXPECT_NE(run.exit_code, 0);
    EXPECT_NE(run.err.find("--target"), std::string::npos) << run.err;
}
}  // namespace
