// huxsim render's clock, end to end: the input's first sample meets the firmware's
// first audio block and the output starts there (after the loading of a --patch,
// with the input and MIDI held back until then), and a render lasts as long as its
// longest input plus the tail.
#include <gtest/gtest.h>

#include "support_programs.h"

using sim_test::ReadWav;
using sim_test::ScratchDir;

namespace
{
constexpr int kRate = 48000;

// Mono clicks at frames 0 and 1000 of one second of silence.
std::vector<float> Clicks()
{
    std::vector<float> clicks(kRate, 0.0f);
    clicks[0]    = 0.5f;
    clicks[1000] = -0.25f;
    return clicks;
}

// Format 0 at 96 ticks per quarter, one quarter a second: note 36 on at 0 s, off at
// 2.0 s.
const std::vector<uint8_t> kNoteForTwoSeconds = {
    'M',  'T',  'h',  'd',  0,    0,    0,    6,  0, 0, 0, 1, 0, 96,  //
    'M',  'T',  'r',  'k',  0,    0,    0,    20,                     //
    0x00, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40,                         // tempo 1 s a quarter
    0x00, 0x90, 36,   100,                                            // note-on 36
    0x81, 0x40, 0x80, 36,   0,                                        // 192 ticks: note-off
    0x00, 0xFF, 0x2F, 0x00,                                           //
};

struct AlignCase
{
    const char*              name;
    std::vector<std::string> args;
};

void PrintTo(const AlignCase& c, std::ostream* os)
{
    *os << c.name;
}

class InputMeetsOutput : public testing::TestWithParam<AlignCase>
{};
}  // namespace

TEST_P(InputMeetsOutput, TheInputsFirstSampleIsTheOutputsFirstSample)
{
    ScratchDir dir;
    sim_test::WriteWav(dir.Path("clicks.wav"), kRate, 1, Clicks());
    dir.Write("thru.json", R"({"slicerOn": false})");
    std::vector<std::string> args = {"render", "--fresh-flash", "-i", "clicks.wav", "--tail", "0"};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    const auto result = dir.Huxsim(args);
    ASSERT_EQ(result.exit_code, 0) << result.err;

    const sim_test::Wav out = ReadWav(dir.Path("out.wav"));
    ASSERT_EQ(out.Frames(), static_cast<size_t>(kRate));
    const std::vector<float> clicks = Clicks();
    EXPECT_EQ(out.Channel(0, 0, 2000), std::vector<float>(clicks.begin(), clicks.begin() + 2000))
        << "the unit passes its input through, sample for sample, from the first one";
}

INSTANTIATE_TEST_SUITE_P(Render, InputMeetsOutput,
                         testing::Values(AlignCase{"FromPowerOn", {}},
                                         AlignCase{"WithAPatch", {"--patch", "thru.json"}}),
                         [](const testing::TestParamInfo<AlignCase>& info) { return info.param.name; });

TEST(RenderClock, WithAPatchTheFirstOutputSampleAndTheFirstMidiNoteHaveThePatch)
{
    ScratchDir dir;
    dir.Write("note.mid", kNoteForTwoSeconds);
    // A 1 kHz tone at half scale, and CV output 0 following the MIDI note.
    dir.Write("tone.json",
              R"({"oscOn": true, "oscFreq": 1000, "oscAmp": 0.5, "slicerOn": false, "outCV0Mod": 10})");
    const auto result = dir.Huxsim({"render", "--fresh-flash", "--patch", "tone.json", "--midi", "note.mid",
                                    "--tail", "0.5", "--cv-out", "cv.csv"});
    ASSERT_EQ(result.exit_code, 0) << result.err;

    const sim_test::Wav      out   = ReadWav(dir.Path("out.wav"));
    const std::vector<float> first = out.Channel(0, 0, 48);
    EXPECT_NEAR(*std::max_element(first.begin(), first.end()), 0.5f, 0.02f)
        << "the tone is there in the first block";
    const std::vector<sim_test::CvCode> cv0 = sim_test::CvCodes(dir.Read("cv.csv"), "cv0");
    const auto                          note =
        std::find_if(cv0.begin(), cv0.end(), [](const sim_test::CvCode& w) { return w.code == 3720; });
    ASSERT_NE(note, cv0.end()) << dir.Read("cv.csv");
    EXPECT_LT(note->seconds, 0.05) << "the note at 0 s arrives within a few control-loop passes";
}

namespace
{
struct LengthCase
{
    const char*              name;
    std::vector<std::string> args;
    size_t                   frames;
};

void PrintTo(const LengthCase& c, std::ostream* os)
{
    *os << c.name;
}

class RenderLength : public testing::TestWithParam<LengthCase>
{};
}  // namespace

TEST_P(RenderLength, IsTheLongestInputPlusTheTail)
{
    ScratchDir dir;
    sim_test::WriteWav(dir.Path("one-second.wav"), kRate, 1, Clicks());
    sim_test::WriteWav(dir.Path("three-seconds.wav"), kRate, 1, std::vector<float>(3 * kRate, 0.0f));
    dir.Write("note.mid", kNoteForTwoSeconds);
    std::vector<std::string> args = {"render", "--fresh-flash", "-q"};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    const auto result = dir.Huxsim(args);
    ASSERT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(ReadWav(dir.Path("out.wav")).Frames(), GetParam().frames);
}

INSTANTIATE_TEST_SUITE_P(
    Render, RenderLength,
    testing::Values(LengthCase{"AudioFileAndTheDefaultTail", {"-i", "one-second.wav"}, 4 * kRate},
                    LengthCase{"AudioFileAndAShortTail", {"-i", "one-second.wav", "--tail", "0.5"}, 72000},
                    LengthCase{"MidiFile", {"--midi", "note.mid", "--tail", "0.5"}, 120000},
                    LengthCase{"MidiStartingLater",
                               {"--midi", "note.mid", "--midi-start", "1", "--tail", "0"},
                               3 * kRate},
                    LengthCase{"MidiLongerThanTheAudio",
                               {"-i", "one-second.wav", "--midi", "note.mid", "--tail", "0"},
                               2 * kRate},
                    LengthCase{"AudioLongerThanTheMidi",
                               {"-i", "three-seconds.wav", "--midi", "note.mid", "--tail", "0"},
                               3 * kRate},
                    LengthCase{"SignalOnly", {"--signal", "sine"}, 10 * kRate},
                    LengthCase{"StopAtWins", {"--midi", "note.mid", "--stop-at", "0.25"}, 12000}),
    [](const testing::TestParamInfo<LengthCase>& info) { return info.param.name; });
