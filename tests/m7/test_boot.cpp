// Both images boot on QEMU's Cortex-M7 and run: the main firmware draws its main page
// and plays a MIDI note, the bench-test image steps its DAC staircase; each as the
// host's simulated MCU does.
#include <gtest/gtest.h>

#include "support_m7.h"

namespace
{
using m7_test::Render;
using sim_test::CvCodes;
using sim_test::ScratchDir;

// From power-on: the oscillators on, their pitch from the MIDI note, the slicer off.
constexpr const char* kOscillatorFromMidi =
    "Right\nDown\nUp\nSelect\nRight\nSelect 10\nLeft 2\nRight\nDown\n";

TEST(Boot, MainFirmwareDrawsItsPageAndPlaysTheMidiNote)
{
    ScratchDir dir;
    dir.Write("osc.press", kOscillatorFromMidi);
    dir.Write("a5.mid", m7_test::MidiFile({{81, 100, 1.9, 2.6}}));
    const std::vector<std::string> args = {"--fresh-flash", "--script", "osc.press", "--midi",
                                           "a5.mid",        "--stop-at", "2.6"};
    const m7_test::RenderOutputs m7   = Render(dir, "m7", args);
    const m7_test::RenderOutputs host = Render(dir, "host", args);
    ASSERT_EQ(m7.run.exit_code, 0) << m7.run.err;
    ASSERT_EQ(host.run.exit_code, 0) << host.run.err;

    // The first picture is the main page, as the host shows it.
    EXPECT_NE(m7.transcript.find("0.100 s  |SUEESSSLLLCCGGPP|"), std::string::npos) << m7.transcript;
    EXPECT_EQ(m7.transcript, host.transcript);
    // A5 from the note on, an octave above the oscillator's own 440 Hz: two zero
    // crossings a period.
    const std::vector<float> note = m7.audio.Channel(0, 96000, 124800);
    EXPECT_NEAR(sim_test::ZeroCrossingsPerSecond(note), 1760.0, 20.0);
}

TEST(Boot, HoldingTheUploadButtonRebootsIntoTheBootloaderAsOnTheHost)
{
    ScratchDir dir;
    dir.Write("upload.press", "wait 0.3\nhold Upload 0.5\n");
    const std::vector<std::string> args = {"--fresh-flash", "--script", "upload.press", "--stop-at", "2"};
    const m7_test::RenderOutputs   m7   = Render(dir, "m7", args);
    const m7_test::RenderOutputs   host = Render(dir, "host", args);
    ASSERT_EQ(m7.run.exit_code, 0) << m7.run.err;
    ASSERT_EQ(host.run.exit_code, 0) << host.run.err;
    EXPECT_NE(m7.run.err.find("rebooted into the bootloader"), std::string::npos) << m7.run.err;
    EXPECT_EQ(m7.audio.samples.size(), host.audio.samples.size()) << "the run ended at another time";
    EXPECT_EQ(m7.transcript, host.transcript);
}

TEST(Boot, BenchTestImageStepsItsDacStaircase)
{
    ScratchDir                     dir;
    const std::vector<std::string> args = {"--control", "C0=0.25", "--signal", "sine:1000", "--stop-at", "4.2"};
    const m7_test::RenderOutputs   m7   = Render(dir, "m7", args, true);
    const m7_test::RenderOutputs   host = Render(dir, "host", args, true);
    ASSERT_EQ(m7.run.exit_code, 0) << m7.run.err;
    ASSERT_EQ(host.run.exit_code, 0) << host.run.err;

    const std::vector<sim_test::CvCode> codes = CvCodes(m7.cv_csv, "cv0");
    ASSERT_GE(codes.size(), 8u);
    // 0 at bring-up, then 250 more every half second.
    for(size_t i = 1; i < 8; ++i)
    {
        EXPECT_EQ(codes[i].code, static_cast<int>(250 * i));
        EXPECT_NEAR(codes[i].seconds, 0.5 * (i - 1), 1e-9);
    }
    EXPECT_NE(m7.transcript.find("|25  "), std::string::npos) << m7.transcript;
    EXPECT_EQ(m7.cv_csv, host.cv_csv);
    EXPECT_EQ(m7.transcript, host.transcript);
    EXPECT_EQ(m7.audio.samples, host.audio.samples);
}
}  // namespace
