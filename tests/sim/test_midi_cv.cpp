// A MIDI file reaches the firmware through the simulated UART: with CV output 0's
// source set to the MIDI pitch on the outputs page, its notes appear there.
#include <gtest/gtest.h>

#include <algorithm>

#include "support_programs.h"

using sim_test::CvCode;
using sim_test::CvCodes;
using sim_test::ScratchDir;

namespace
{
// Format 0 at 96 ticks per quarter and 60 beats per minute (a tick is 1/96 s): note
// 24 at 2.0 s, then note 36 at 2.5 s under running status.
const std::vector<uint8_t> kTwoNotes = {
    'M',  'T',  'h',  'd',  0,    0,    0,    6,  0, 0, 0, 1, 0, 96,  //
    'M',  'T',  'r',  'k',  0,    0,    0,    19,                     //
    0x00, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40,                         // tempo 1 s a quarter
    0x81, 0x40, 0x90, 24,   100,                                      // 192 ticks: note-on 24
    0x30, 36,   100,                                                  // 48 ticks: note-on 36
    0x00, 0xFF, 0x2F, 0x00,                                           //
};

// From power-on: Right to "U", Select opens the system page, Right 4 to ">", Select
// opens the outputs page with CV output 0's source selected; ten Selects step it
// from "--" to "MP".
const char* const kCv0FromMidiPitch = "Right\nSelect\nRight 4\nSelect\nSelect 10\n";
}  // namespace

TEST(MidiToCv, MidiNotesMoveCvOutputZeroOnceItsSourceIsTheMidiPitch)
{
    ScratchDir dir;
    dir.Write("notes.mid", kTwoNotes);
    dir.Write("cv0.press", kCv0FromMidiPitch);
    const auto result = dir.Huxsim({"render", "--fresh-flash", "--midi", "notes.mid", "--script", "cv0.press",
                                    "--stop-at", "3", "--cv-out", "cv.csv"});
    ASSERT_EQ(result.exit_code, 0) << result.err;

    const std::vector<CvCode> writes = CvCodes(dir.Read("cv.csv"), "cv0");
    ASSERT_FALSE(writes.empty());
    const auto first_note =
        std::find_if(writes.begin(), writes.end(), [](const CvCode& w) { return w.code == 2480; });
    ASSERT_NE(first_note, writes.end()) << "note 24 as 1 V/octave: 2480";
    EXPECT_GE(first_note->seconds, 2.0);
    EXPECT_LT(first_note->seconds, 2.1) << "within a few control-loop passes of its time";
    EXPECT_EQ(writes.back().code, 3720) << "note 36 is the last";
}

TEST(MidiToCv, WithoutItsSourceSetCvOutputZeroKeepsItsStartCode)
{
    ScratchDir dir;
    dir.Write("notes.mid", kTwoNotes);
    const auto result = dir.Huxsim(
        {"render", "--fresh-flash", "--midi", "notes.mid", "--stop-at", "3", "--cv-out", "cv.csv"});
    ASSERT_EQ(result.exit_code, 0) << result.err;
    for(const CvCode& write : CvCodes(dir.Read("cv.csv"), "cv0"))
        EXPECT_EQ(write.code, 0) << "at " << write.seconds << " s";
}

TEST(MidiToCv, TheCvWavHoldsEachOutputsLevelBetweenWrites)
{
    ScratchDir dir;
    dir.Write("notes.mid", kTwoNotes);
    dir.Write("cv0.press", kCv0FromMidiPitch);
    const auto result = dir.Huxsim({"render", "--fresh-flash", "--midi", "notes.mid", "--script", "cv0.press",
                                    "--stop-at", "3", "--cv-out", "cv.wav"});
    ASSERT_EQ(result.exit_code, 0) << result.err;

    const sim_test::Wav cv = sim_test::ReadWav(dir.Path("cv.wav"));
    EXPECT_EQ(cv.rate, 48000);
    ASSERT_EQ(cv.channels, 4);
    EXPECT_EQ(cv.Frames(), 3u * 48000);
    // Fractions of the 3.3 V full scale: note 24 is 2480 of 4095, note 36 3720.
    EXPECT_NEAR(cv.samples[4 * static_cast<size_t>(2.3 * 48000)], 2480.0 / 4095, 0.001);
    EXPECT_NEAR(cv.samples[4 * (cv.Frames() - 1)], 3720.0 / 4095, 0.001);
    EXPECT_EQ(cv.samples[4 * (cv.Frames() - 1) + 1], 0.0f) << "CV 1 never left 0";
}
