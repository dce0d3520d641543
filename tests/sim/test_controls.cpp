// Control inputs reach the firmware through the simulated ADC: routed to the CV
// outputs on the outputs page, a constant input and a curve come out as DAC codes.
#include <gtest/gtest.h>

#include <algorithm>

#include "support_programs.h"

using sim_test::CvCode;
using sim_test::CvCodes;
using sim_test::ScratchDir;

namespace
{
// From power-on: Right to "U", Select opens the system page, Right 4 to ">", Select
// opens the outputs page. CV 0's source: five Selects, "--" to "C1"; Right, then CV
// 1's source: four Selects, to "C0".
const char* const kCvFromControls = "Right\nSelect\nRight 4\nSelect\nSelect 5\nRight\nSelect 4\n";
}  // namespace

TEST(ControlInputs, AConstantAndACurveReachTheCvOutputsThroughTheAdc)
{
    ScratchDir dir;
    dir.Write("controls.press", kCvFromControls);
    dir.Write("ramp.txt", "# seconds level\n0 0\n2.5 2.475V\n");
    const auto result =
        dir.Huxsim({"render", "--fresh-flash", "--script", "controls.press", "--control", "C1=0.5",
                    "--control-curve", "C0=ramp.txt", "--stop-at", "3", "--cv-out", "cv.csv"});
    ASSERT_EQ(result.exit_code, 0) << result.err;
    const std::string csv = dir.Read("cv.csv");

    const std::vector<CvCode> constant = CvCodes(csv, "cv0");
    ASSERT_FALSE(constant.empty());
    EXPECT_EQ(constant.back().code, 2047) << "half scale: 0.5 x 4096 - 1";

    // While the Selects step CV 1's source through L0, L1 and L2 it carries LFOs;
    // the script is done by 1.6 s.
    std::vector<CvCode> ramp = CvCodes(csv, "cv1");
    ramp.erase(ramp.begin(),
               std::find_if(ramp.begin(), ramp.end(), [](const CvCode& c) { return c.seconds >= 1.6; }));
    ASSERT_GT(ramp.size(), 20u) << "written on every control-loop pass";
    for(size_t i = 1; i < ramp.size(); ++i)
        ASSERT_GE(ramp[i].code, ramp[i - 1].code) << "the ramp only rises, at " << ramp[i].seconds << " s";
    EXPECT_NEAR(ramp.front().code, 1.6 / 2.5 * 0.75 * 4096, 60);
    EXPECT_NEAR(ramp.back().code, 0.75 * 4096, 10) << "after its last point the curve holds 2.475 V of 3.3 V";
}
