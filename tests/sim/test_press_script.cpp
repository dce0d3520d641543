// The press-script parser: when each button goes down and up, and bad lines named by
// their number.
#include <gtest/gtest.h>

#include "formats/press_script.h"

using huxsim::kTapHoldSeconds;
using huxsim::kTapReleaseSeconds;
using huxsim::ParsePressScript;
using huxsim::PressScript;
using huxsim::ScriptButton;
using huxsim::ScriptError;

TEST(PressScript, TapsHoldsWaitsAndJumpsFollowEachOtherFromTheStart)
{
    const PressScript script = ParsePressScript(
        "# a comment line\n"
        "\n"
        "RIGHT 2   # two taps\n"
        "wait 250ms\n"
        "hold up 1.5s\n"
        "at 10\n"
        "Upload\n",
        0.2);
    const double tap = kTapHoldSeconds + kTapReleaseSeconds;
    ASSERT_EQ(script.presses.size(), 4u);
    EXPECT_EQ(script.presses[0].button, ScriptButton::Right);
    EXPECT_DOUBLE_EQ(script.presses[0].from_seconds, 0.2);
    EXPECT_DOUBLE_EQ(script.presses[0].until_seconds, 0.2 + kTapHoldSeconds);
    EXPECT_DOUBLE_EQ(script.presses[1].from_seconds, 0.2 + tap);
    EXPECT_EQ(script.presses[2].button, ScriptButton::Up);
    EXPECT_DOUBLE_EQ(script.presses[2].from_seconds, 0.2 + 2 * tap + 0.25);
    EXPECT_DOUBLE_EQ(script.presses[2].until_seconds, 0.2 + 2 * tap + 0.25 + 1.5);
    EXPECT_EQ(script.presses[3].button, ScriptButton::Upload);
    EXPECT_DOUBLE_EQ(script.presses[3].from_seconds, 10.0);
    EXPECT_DOUBLE_EQ(script.end_seconds, 10.0 + tap);
}

struct BadLine
{
    const char* script;
    int         line;
    const char* reason;
};

class BadLines : public testing::TestWithParam<BadLine>
{};

TEST_P(BadLines, AreReportedWithTheirLineNumber)
{
    try
    {
        ParsePressScript(GetParam().script, 0.0);
        FAIL() << "parsed without complaint";
    }
    catch(const ScriptError& error)
    {
        EXPECT_EQ(error.line, GetParam().line);
        EXPECT_NE(std::string(error.what()).find(GetParam().reason), std::string::npos) << error.what();
    }
}

INSTANTIATE_TEST_SUITE_P(PressScript, BadLines,
                         testing::Values(BadLine{"Up\nJump\n", 2, "unknown command \"Jump\""},
                                         BadLine{"Up 0\n", 1, "a count from 1"},
                                         BadLine{"Up three\n", 1, "a count from 1"},
                                         BadLine{"Up 2 3\n", 1, "a count from 1"},
                                         BadLine{"# c\nhold Up\n", 2, "hold BUTTON DURATION"},
                                         BadLine{"hold Sideways 1\n", 1, "hold BUTTON DURATION"},
                                         BadLine{"hold Up 0\n", 1, "hold BUTTON DURATION"},
                                         BadLine{"wait soon\n", 1, "wait DURATION"},
                                         BadLine{"wait -1\n", 1, "wait DURATION"},
                                         BadLine{"wait 2h\n", 1, "wait DURATION"},
                                         BadLine{"\n\nwait 3\nat 2\n", 4, "earlier than"}));
