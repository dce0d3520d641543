// The same inputs give the same outputs on QEMU's Cortex-M7 as on the host's simulated
// MCU: the audio sample for sample, the display transcript, the CV and gate outputs,
// and the flash after a save and a load through the front panel. Both builds compute
// with the same floating-point contraction setting, and the audio path calls no maths
// function of the C library but sqrtf, which both round exactly (test_libm.cpp says
// where newlib and glibc differ), so no tolerance is needed.
#include <gtest/gtest.h>

#include <cmath>

#include "support_m7.h"

namespace
{
using m7_test::Render;
using sim_test::ScratchDir;

// From power-on: the oscillators on as a sawtooth following the MIDI note, then the
// decimator, the overdrive, the filter (its cutoff from control input C0), the
// envelope, the delay, the chorus and the reverb.
constexpr const char* kStagesOn =
    "Right\nDown\nUp\nSelect\nUp 2\nRight\nSelect 10\nLeft 2\n"
    "Right 2\nUp\nRight\nUp\nRight\nUp\nSelect\nRight\nSelect 4\nLeft 2\n"
    "Right\nUp\nRight 2\nUp\nRight\nUp\nRight\nUp\n";

// The filter cell on, saved; then switched off and the save loaded again.
constexpr const char* kSaveAndLoad =
    "Right\nDown\nUp\nRight 4\nUp\nRight 6\nRight\nSelect\nRight\nUp\nLeft 2\n"
    "Down\nRight 4\nDown\nRight 6\nRight\nSelect\nRight 2\nUp\nLeft 3\n";

bool AllFinite(const std::vector<float>& samples)
{
    for(float x : samples)
        if(!std::isfinite(x))
            return false;
    return true;
}

TEST(SameOutput, RenderWithStagesOnMidiAndAControlCurve)
{
    ScratchDir dir;
    dir.Write("stages.press", kStagesOn);
    dir.Write("notes.mid", m7_test::MidiFile({{48, 100, 2.6, 3.0}, {55, 80, 3.1, 3.5}, {60, 120, 3.5, 4.2}}));
    dir.Write("c0.txt", "0 0.9\n4.5 0.1\n");
    const std::vector<std::string> args = {"--fresh-flash", "--script", "stages.press", "--midi", "notes.mid",
                                           "--control-curve", "C0=c0.txt", "--signal", "noise:0.1",
                                           "--stop-at", "4.5"};
    const m7_test::RenderOutputs m7   = Render(dir, "m7", args);
    const m7_test::RenderOutputs host = Render(dir, "host", args);
    ASSERT_EQ(m7.run.exit_code, 0) << m7.run.err;
    ASSERT_EQ(host.run.exit_code, 0) << host.run.err;

    ASSERT_EQ(m7.audio.samples.size(), host.audio.samples.size());
    EXPECT_TRUE(AllFinite(m7.audio.samples));
    size_t differing = 0;
    for(size_t i = 0; i < m7.audio.samples.size(); ++i)
        differing += m7.audio.samples[i] != host.audio.samples[i];
    EXPECT_EQ(differing, 0u) << "samples that differ between the Cortex-M7 and the host";
    EXPECT_EQ(m7.transcript, host.transcript);
    EXPECT_EQ(m7.cv_csv, host.cv_csv);
    // The stages are on and sound: the set-up reached the reverb's cell.
    EXPECT_NE(m7.transcript.find("|OSDOFA-YCR      |"), std::string::npos) << m7.transcript;
}

TEST(SameOutput, SaveAndLoadThroughThePanelWriteTheSameFlash)
{
    ScratchDir dir;
    dir.Write("save.press", kSaveAndLoad);
    // Each target starts from the same flash file, holding a record of another
    // firmware version that the save replaces.
    std::vector<uint8_t> flash(8192, 0xff);
    flash[0] = 2;
    dir.Write("host.bin", flash);
    dir.Write("m7.bin", flash);
    const auto render = [&](const std::string& target) {
        return Render(dir, target, {"--flash", target + ".bin", "--flash-out", target + ".slot", "--script",
                                    "save.press", "--stop-at", "4"});
    };
    const m7_test::RenderOutputs m7   = render("m7");
    const m7_test::RenderOutputs host = render("host");
    ASSERT_EQ(m7.run.exit_code, 0) << m7.run.err;
    ASSERT_EQ(host.run.exit_code, 0) << host.run.err;

    EXPECT_EQ(dir.Read("m7.bin"), dir.Read("host.bin"));
    EXPECT_EQ(dir.Read("m7.slot"), dir.Read("host.slot"));
    EXPECT_EQ(dir.Read("m7.slot")[0], 3) << "the save wrote this firmware's record";
    // The load brought the filter back on.
    EXPECT_EQ(m7.transcript, host.transcript);
    EXPECT_EQ(m7.audio.samples, host.audio.samples);
}
}  // namespace
