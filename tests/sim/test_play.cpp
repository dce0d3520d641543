// huxsim play end to end, without a terminal and without a sound card: keys read
// from standard input reach the firmware's panel, and a session that cannot start
// says why, exits non-zero and leaves no flash file behind.
#include <gtest/gtest.h>

#include <filesystem>

#include "support_programs.h"

using sim_test::ScratchDir;

TEST(Play, KeysFromStandardInputReachThePanelAndTheFinalPictureShowsIt)
{
    ScratchDir dir;
    // Right to the "U" cell, Enter to open the system page.
    const sim_test::ProgramRun run =
        dir.Huxsim({"play", "--audio", "none", "--fresh-flash", "--stop-at", "0.5"}, "\x1b[C\r");
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_NE(run.out.find("|ASLG>           |"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("stopped at 0.500 s"), std::string::npos) << run.out;
}

namespace
{
struct StartFailure
{
    const char*              name;
    std::vector<std::string> args;
    const char*              message;
};

void PrintTo(const StartFailure& c, std::ostream* os)
{
    *os << c.name;
}

const StartFailure kFailures[] = {
    // No such device anywhere; on a machine without a sound card, no device at all.
    {"AudioDeviceThatIsNotThere", {"play", "--audio-device", "4096", "--stop-at", "0.1"}, "audio device"},
    {"MidiPortThatIsNotThere",
     {"play", "--audio", "none", "--midi-in", "no-such-port", "--stop-at", "0.1"},
     "--midi-in no-such-port: "},
    {"CardInputWithoutTheCard",
     {"play", "--audio", "none", "--input-device", "0"},
     "--input-device needs the sound card"},
    {"UnknownAudioOutput", {"play", "--audio", "speakers"}, "--audio"},
    {"PatchWithUnknownKey", {"play", "--audio", "none", "--patch", "key.json"}, "key.json: unknown field"},
    {"BadControl", {"play", "--audio", "none", "--control", "C0=5V"}, "--control C0=5V"},
};

class PlayStartFailures : public testing::TestWithParam<StartFailure>
{};
}  // namespace

TEST_P(PlayStartFailures, SayWhatIsWrongExitNonZeroAndTouchNoFlash)
{
    const StartFailure& c = GetParam();
    ScratchDir          dir;
    dir.Write("key.json", R"({"oscFrequency": 1000})");
    const sim_test::ProgramRun run = dir.Huxsim(c.args);
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_FALSE(dir.Exists("data/huxsim/flash.bin"));
}

INSTANTIATE_TEST_SUITE_P(Huxsim, PlayStartFailures, testing::ValuesIn(kFailures),
                         [](const testing::TestParamInfo<StartFailure>& info) { return info.param.name; });

TEST(Play, ASaveThatCannotBeWrittenToTheFlashFileIsAnError)
{
    sim_test::ScratchDir dir;
    // A link into a missing directory: the flash file can be named but not created.
    std::filesystem::create_symlink("nowhere/flash.bin", dir.Path("dangling.bin"));
    // Right to "U", Enter opens the system page, Right to "S", Up saves.
    const auto result = dir.Huxsim({"play", "--audio", "none", "--flash", "dangling.bin", "--stop-at", "1.5"},
                                   "\033[C\r\033[C\033[A");
    EXPECT_EQ(result.exit_code, 2) << result.err;
    EXPECT_NE(result.err.find("dangling.bin: could not be saved"), std::string::npos) << result.err;
}
