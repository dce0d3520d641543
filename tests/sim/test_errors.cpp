// Every way a run can be asked wrongly: a message naming what is wrong, a non-zero
// exit status, and no output file left behind.
#include <signal.h>
#include <string.h>

#include <algorithm>
#include <filesystem>

#include <gtest/gtest.h>

#include "support_programs.h"

using sim_test::ScratchDir;

namespace
{
struct ErrorCase
{
    const char*              name;
    std::vector<std::string> args;
    const char*              output;  // the file the run would have written
    const char*              message;
};

void PrintTo(const ErrorCase& c, std::ostream* os)
{
    *os << c.name;
}

// Files the cases refer to.
void WriteInputs(const ScratchDir& dir)
{
    dir.Write("notes.txt", "these are not samples\n");
    dir.Write("bad.press", "Right\n# fine so far\nJump 3\n");
    dir.Write("late.press", "wait 2\nat 1\n");
    dir.Write("endless.press", "Right\nwait 1e308\nwait 1e308\n");
    // 850 s of taps a line: the 102nd line passes a day.
    std::string taps;
    for(int line = 0; line < 2000; ++line)
        taps += "Right 10000\n";
    dir.Write("long.press", taps);
    dir.Write("key.json", R"({"oscFrequency": 1000})");
    dir.Write("byte.json", R"({"oscWaveform": 256})");
    dir.Write("type.json", R"({"filterFreq": "high"})");
    dir.Write("huge.json", R"({"reverbLPFFreq": 1e39})");
    dir.Write("beyond-double.json", R"({"oscOn": true, "oscFreq": 1e400})");
    dir.Write("feedback.json", R"({"delayFeedbackL": 1.5})");
    dir.Write("short.json", R"({"smFreq": [100, 100]})");
    dir.Write("version.json", R"({"settingsVersion": 4})");
    dir.Write("broken.json", "{\"oscOn\": true,\n \"oscFreq\": }");
    dir.Write("erased.img", std::string(692, '\xff'));
    dir.Write("not.mid", "RIFF\x24\0\0\0WAVEfmt ");
    dir.Write("curve.txt", "0 0.5\n1 lots\n");
    dir.Write("save.press", "Right\nSelect\nRight\nUp\n");
    // A flash file whose saves cannot be written: a link into a missing directory.
    std::filesystem::create_symlink("nowhere/flash.bin", dir.Path("dangling.bin"));
}

const ErrorCase kCases[] = {
    {"MissingInputFile",
     {"render", "--fresh-flash", "-i", "missing.wav"},
     "out.wav",
     "missing.wav: no such file"},
    {"InputIsNotAudio",
     {"render", "--fresh-flash", "-i", "notes.txt"},
     "out.wav",
     "notes.txt: not an audio file"},
    {"UnknownFlag", {"render", "--fresh-flash", "--loud"}, "out.wav", "--loud"},
    {"BadFlagValue", {"render", "--fresh-flash", "--bits", "12"}, "out.wav", "--bits"},
    {"UnknownSignal",
     {"render", "--fresh-flash", "--signal", "square:100"},
     "out.wav",
     "--signal square:100"},
    {"BadScriptLine",
     {"render", "--fresh-flash", "--script", "bad.press"},
     "out.wav",
     "bad.press: line 3: unknown command \"Jump\""},
    {"ScriptGoingBackInTime",
     {"render", "--fresh-flash", "--script", "late.press"},
     "out.wav",
     "late.press: line 2"},
    {"ScriptBeyondADay",
     {"render", "--fresh-flash", "--script", "endless.press"},
     "out.wav",
     "endless.press: line 2: the script would go on past 86400 s after power-on"},
    {"ScriptOfTooManyTaps",
     {"render", "--fresh-flash", "--script", "long.press"},
     "out.wav",
     "long.press: line 102: the script would go on past 86400 s"},
    {"StopAtNotANumber",
     {"render", "--fresh-flash", "--stop-at", "nan"},
     "out.wav",
     "--stop-at: must be a number"},
    {"StopAtInfinite",
     {"render", "--fresh-flash", "--stop-at", "inf"},
     "out.wav",
     "--stop-at: must be a number"},
    {"OutputFromNotANumber",
     {"render", "--fresh-flash", "--output-from", "nan"},
     "out.wav",
     "--output-from: must be a number"},
    {"MidiStartNotANumber",
     {"render", "--fresh-flash", "--demo-midi", "--midi-start", "nan"},
     "out.wav",
     "--midi-start: must be a number"},
    {"TailNotANumber", {"render", "--fresh-flash", "--tail", "-nan"}, "out.wav", "--tail: must be a number"},
    {"PlayStopAtNotANumber",
     {"play", "--audio", "none", "--fresh-flash", "--stop-at", "nan"},
     "out.wav",
     "--stop-at: must be a number"},
    {"MissingScript",
     {"render", "--fresh-flash", "--script", "none.press"},
     "out.wav",
     "none.press: cannot open"},
    {"NotAMidiFile",
     {"render", "--fresh-flash", "--midi", "not.mid"},
     "out.wav",
     "not.mid: not a standard MIDI file"},
    {"BadControlName", {"render", "--fresh-flash", "--control", "X9=0.5"}, "out.wav", "--control X9=0.5"},
    {"BadControlLevel", {"render", "--fresh-flash", "--control", "C0=5V"}, "out.wav", "--control C0=5V"},
    {"BadCurveLine",
     {"render", "--fresh-flash", "--control-curve", "C1=curve.txt"},
     "out.wav",
     "curve.txt:2"},
    {"PatchWithUnknownKeyInRender",
     {"render", "--fresh-flash", "--patch", "key.json"},
     "out.wav",
     "key.json: unknown field \"oscFrequency\""},
    {"OutputFromPastTheEnd",
     {"render", "--fresh-flash", "--stop-at", "2", "--output-from", "2"},
     "out.wav",
     "--output-from 2: at or past the end of the render (2 s long)"},
    {"OutputInMissingDirectory",
     {"render", "--fresh-flash", "-o", "nowhere/out.wav"},
     "nowhere",
     "nowhere/out.wav: cannot write"},
    {"UnknownPatchKey",
     {"patch", "build", "key.json", "-o", "out.img"},
     "out.img",
     "unknown field \"oscFrequency\""},
    {"ByteOutOfRange",
     {"patch", "build", "byte.json", "-o", "out.img"},
     "out.img",
     "oscWaveform: 256 is out of range (0 to 255)"},
    {"WrongType",
     {"patch", "build", "type.json", "-o", "out.img"},
     "out.img",
     "filterFreq: must be a number"},
    {"FloatTooLarge",
     {"patch", "build", "huge.json", "-o", "out.img"},
     "out.img",
     "reverbLPFFreq: 1e+39 is not a finite"},
    {"NumberBeyondAnyDouble",
     {"patch", "build", "beyond-double.json", "-o", "out.img"},
     "out.img",
     "beyond-double.json: oscFreq: 1e400 is beyond the range of any number"},
    {"NumberBeyondAnyDoubleInRender",
     {"render", "--fresh-flash", "--patch", "beyond-double.json"},
     "out.wav",
     "beyond-double.json: oscFreq: 1e400"},
    {"BeyondWhatThePanelCanSet",
     {"render", "--fresh-flash", "--patch", "feedback.json"},
     "out.wav",
     "feedback.json: delayFeedbackL: 1.5 is outside what the panel can set (0 to 0.99)"},
    {"SetOfAnUnknownField",
     {"render", "--fresh-flash", "--set", "oscFrequency=1"},
     "out.wav",
     "--set oscFrequency=1: unknown field \"oscFrequency\""},
    {"SetWithoutAValue",
     {"patch", "build", "--set", "oscFreq", "-o", "out.img"},
     "out.img",
     "--set oscFreq: expected"},
    {"SetOfAnElementBeyondTheArray",
     {"patch", "build", "--set", "lfoFreq[3]=1", "-o", "out.img"},
     "out.img",
     "--set lfoFreq[3]=1: no element 3 there (lfoFreq is an array of 3)"},
    {"SetOfAnUnknownName",
     {"patch", "build", "--set", "oscWaveform=SAWW", "-o", "out.img"},
     "out.img",
     "--set oscWaveform=SAWW: oscWaveform: \"SAWW\" is not a waveform (SIN, TRI"},
    {"ArrayTooShort",
     {"patch", "build", "short.json", "-o", "out.img"},
     "out.img",
     "smFreq: must be an array of 3"},
    {"WrongVersion",
     {"patch", "build", "version.json", "-o", "out.img"},
     "out.img",
     "settingsVersion: must be 3"},
    {"InvalidJson",
     {"patch", "build", "broken.json", "-o", "out.img"},
     "out.img",
     "broken.json: not valid JSON"},
    {"SaveThatCannotBeWritten",
     {"render", "--flash", "dangling.bin", "--script", "save.press", "--stop-at", "1"},
     "out.wav",
     "dangling.bin: could not be saved"},
    {"PatchWithoutSubcommand", {"patch"}, "out.img", "subcommand"},
    {"MisspeltMode", {"rendr", "--stop-at", "1"}, "out.wav", "did you mean \"render\" for \"rendr\"?"},
    {"MisspeltPatchMode", {"patch", "dmp", "x.img"}, "out.json", "did you mean \"dump\" for \"dmp\"?"},
    {"MisspeltFlag",
     {"render", "--fresh-flash", "--stop-at=1", "--outptu", "x.wav"},
     "x.wav",
     "did you mean \"--output\" for \"--outptu\"?"},
    {"TwoOutputsOnStandardOutput",
     {"render", "--fresh-flash", "-o", "-", "--transcript", "-"},
     "out.wav",
     "-o - and --transcript - cannot both write to standard output"},
    {"StandardInputThatIsNoAudio",
     {"render", "--fresh-flash", "-i", "-"},
     "out.wav",
     "standard input: not an audio file that can be read"},
};

class ErrorPaths : public testing::TestWithParam<ErrorCase>
{};
}  // namespace

TEST_P(ErrorPaths, ReportWhatIsWrongExitNonZeroAndLeaveNoFile)
{
    const ErrorCase& c = GetParam();
    ScratchDir       dir;
    WriteInputs(dir);
    const std::vector<std::string> before = dir.Files();

    const auto result = dir.Huxsim(c.args);
    EXPECT_NE(result.exit_code, 0);
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    EXPECT_FALSE(dir.Exists(c.output));
    std::vector<std::string> after = dir.Files();
    after.erase(std::remove(after.begin(), after.end(), "data"), after.end());
    EXPECT_EQ(after, before) << "no file added, no temporary file left";
}

INSTANTIATE_TEST_SUITE_P(Huxsim, ErrorPaths, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ErrorCase>& info) { return info.param.name; });

TEST(Help, EveryModeAnswersHelp)
{
    ScratchDir dir;
    for(const std::vector<std::string>& args : {std::vector<std::string>{"--help"},
                                                {"render", "--help"},
                                                {"play", "--help"},
                                                {"patch", "--help"},
                                                {"patch", "dump", "--help"},
                                                {"patch", "build", "--help"},
                                                {"patch", "diff", "--help"}})
    {
        const auto result = dir.Huxsim(args);
        EXPECT_EQ(result.exit_code, 0);
        EXPECT_NE(result.out.find("Usage:"), std::string::npos) << result.out;
    }
    EXPECT_NE(dir.HuxsimBench({"render", "--help"}).out.find("--control"), std::string::npos);
}

namespace
{
class Signals : public testing::TestWithParam<int>
{};
}  // namespace

TEST_P(Signals, ARenderStoppedByASignalSaysSoAndLeavesNoFileBehind)
{
    ScratchDir                     dir;
    const std::vector<std::string> before = dir.Files();
    // An hour of audio: far longer than the test waits for.
    const auto result = dir.HuxsimSignalled(
        {"render", "--fresh-flash", "--signal", "noise", "--stop-at", "3600", "--cv-out", "cv.wav"},
        "out.wav.part", GetParam());
    EXPECT_EQ(result.exit_code, 128 + GetParam());
    EXPECT_NE(result.err.find("interrupted"), std::string::npos) << result.err;
    EXPECT_EQ(dir.Files(), before) << "no output file, no temporary file";
}

INSTANTIATE_TEST_SUITE_P(Render, Signals, testing::Values(SIGINT, SIGTERM),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::string(sigabbrev_np(info.param));
                         });
