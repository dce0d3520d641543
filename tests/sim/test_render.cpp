// huxsim render, end to end: the firmware hears the input, the press script reaches
// the front panel, and the same inputs give the same files.
#include <math.h>

#include <algorithm>

#include <gtest/gtest.h>

#include "support_programs.h"

using sim_test::ReadWav;
using sim_test::ScratchDir;

namespace
{
// From power-on: Right to "U", Down to the oscillator cell, Right to the slicer
// cell, Down switches the slicer off. The slicer cell (row 1, column 1) stays
// selected.
const char* const kSlicerOff = "Right\nDown\nRight\nDown\n";

std::vector<float> Left(const std::string& path, double from_seconds, double to_seconds)
{
    return ReadWav(path).Channel(0, static_cast<size_t>(from_seconds * 48000),
                                 static_cast<size_t>(to_seconds * 48000));
}
}  // namespace

TEST(Render, TheSameInputsGiveByteIdenticalOutputFiles)
{
    ScratchDir dir;
    dir.Write("patch.press", std::string(kSlicerOff) + "Right 3\nUp\nRight 3\nUp\n");
    for(const char* run : {"1", "2"})
    {
        const std::string tag = run;
        const auto        result =
            dir.Huxsim({"render", "--fresh-flash", "--signal", "noise:0.3", "--demo-midi", "--script",
                        "patch.press", "--stop-at", "1.5", "-o", "out" + tag + ".wav", "--cv-out",
                        "cv" + tag + ".wav", "--transcript", "display" + tag + ".txt"});
        ASSERT_EQ(result.exit_code, 0) << result.err;
    }
    EXPECT_EQ(dir.Read("out1.wav"), dir.Read("out2.wav"));
    EXPECT_EQ(dir.Read("cv1.wav"), dir.Read("cv2.wav"));
    EXPECT_EQ(dir.Read("display1.txt"), dir.Read("display2.txt"));
    EXPECT_NE(dir.Read("display1.txt").find("|SUEESSSLLLCCGGPP|"), std::string::npos);
}

TEST(Render, TheOutputIs48kHzStereoAsLongAsTheStopTime)
{
    ScratchDir dir;
    const auto result = dir.Huxsim({"render", "--fresh-flash", "--stop-at", "0.5", "--bits", "16"});
    ASSERT_EQ(result.exit_code, 0) << result.err;
    const sim_test::Wav wav = ReadWav(dir.Path("out.wav"));
    EXPECT_EQ(wav.rate, 48000);
    EXPECT_EQ(wav.channels, 2);
    EXPECT_EQ(wav.Frames(), 24000u);
    EXPECT_NE(result.err.find("rendered 0.500 s"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("audio interrupt, host time on this machine: 500 blocks"), std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find("--target m7"), std::string::npos) << "the board's figure is elsewhere";
}

TEST(Render, SwitchingTheFilterOnAndLoweringItsCutoffLowersHighFrequencyEnergy)
{
    ScratchDir dir;
    // After the slicer: Right 3 to the filter cell, Up switches the filter on; Select
    // opens its page, Right selects the cutoff, holding Down lowers it from 1000 Hz.
    dir.Write("open.press", kSlicerOff);
    dir.Write("on.press", std::string(kSlicerOff) + "Right 3\nUp\n");
    dir.Write("lower.press", std::string(kSlicerOff) + "Right 3\nUp\nSelect\nRight\nhold Down 0.6\n");
    std::vector<double> energy;
    for(const char* name : {"open", "on", "lower"})
    {
        const std::string script = std::string(name) + ".press";
        const auto        result = dir.Huxsim({"render", "--fresh-flash", "--signal", "noise:0.3", "--script",
                                               script, "--stop-at", "2", "-o", std::string(name) + ".wav"});
        ASSERT_EQ(result.exit_code, 0) << result.err;
        energy.push_back(
            sim_test::HighFrequencyEnergy(Left(dir.Path(std::string(name) + ".wav"), 1.75, 2.0)));
    }
    EXPECT_LT(energy[1], energy[0] / 10) << "a 1 kHz low-pass takes most of white noise's top";
    EXPECT_LT(energy[2], energy[1] * 0.8) << "a lower cutoff takes more";
}

TEST(Render, AnInputAt44100HzIsConvertedTo48kHzAndSetsTheLength)
{
    ScratchDir         dir;
    std::vector<float> tone(44100);
    for(size_t n = 0; n < tone.size(); ++n)
        tone[n] = 0.5f * static_cast<float>(sin(2.0 * M_PI * 441.0 * n / 44100.0));
    sim_test::WriteWav(dir.Path("tone.wav"), 44100, 1, tone);
    dir.Write("slicer.press", kSlicerOff);

    const auto result =
        dir.Huxsim({"render", "--fresh-flash", "-i", "tone.wav", "--script", "slicer.press", "--tail", "0"});
    ASSERT_EQ(result.exit_code, 0) << result.err;
    EXPECT_NE(result.err.find("44100 Hz; converted to 48000 Hz"), std::string::npos) << result.err;
    const sim_test::Wav out = ReadWav(dir.Path("out.wav"));
    EXPECT_EQ(out.Frames(), 48000u) << "the render lasts as long as the input (without a tail)";
    const std::vector<float> passed = out.Channel(1, 30000, 48000);
    EXPECT_NEAR(sim_test::ZeroCrossingsPerSecond(passed), 2 * 441.0, 6.0);
}

TEST(Render, AnInputWithNonFiniteSamplesIsNotedAndTheOutputStaysFinite)
{
    ScratchDir         dir;
    std::vector<float> burst(2 * 24000, 0.25f);
    for(size_t n = 2 * 4800; n < 2 * 4810; ++n)
        burst[n] = n % 4 == 0 ? INFINITY : NAN;
    sim_test::WriteWav(dir.Path("burst.wav"), 48000, 2, burst);
    sim_test::WriteWav(dir.Path("burst44.wav"), 44100, 2, burst);

    for(const char* file : {"burst.wav", "burst44.wav"})
    {
        const auto result = dir.Huxsim({"render", "--fresh-flash", "-i", file, "--tail", "0", "--set",
                                        "filterOn=true", "--set", "reverbOn=true", "--set", "delayOn=true"});
        ASSERT_EQ(result.exit_code, 0) << result.err;
        EXPECT_NE(result.err.find(std::string(file) + " holds 20 samples that are not finite"), std::string::npos)
            << result.err;
        const sim_test::Wav out = ReadWav(dir.Path("out.wav"));
        for(float x : out.samples)
            ASSERT_TRUE(std::isfinite(x)) << file;
    }
}

TEST(BenchRender, TheBenchImageShowsTheInputsStepsCvZeroAndPassesAudioThrough)
{
    ScratchDir dir;
    const auto result = dir.HuxsimBench({"render", "--control", "C0=0.5", "--control", "G1=1.65V", "--signal",
                                         "sine:1000:0.5", "--stop-at", "1.2", "--cv-out", "cv.csv",
                                         "--transcript", "display.txt"});
    ASSERT_EQ(result.exit_code, 0) << result.err;
    EXPECT_NE(dir.Read("display.txt").find("|50  0   0   50  |"), std::string::npos)
        << dir.Read("display.txt");
    const std::string cv = dir.Read("cv.csv");
    EXPECT_NE(cv.find(",cv0,250,"), std::string::npos) << cv;
    EXPECT_NE(cv.find(",cv0,500,"), std::string::npos) << cv;
    const std::vector<float> out = Left(dir.Path("out.wav"), 0.5, 1.2);
    EXPECT_NEAR(sim_test::ZeroCrossingsPerSecond(out), 2000.0, 4.0);
    EXPECT_NEAR(*std::max_element(out.begin(), out.end()), 0.5f, 0.01f);
}

TEST(Render, OutputFromLeavesTheStartOutOfTheAudioFileOnly)
{
    ScratchDir                     dir;
    const std::vector<std::string> common = {"render",    "--fresh-flash", "--signal",     "noise:0.3",
                                             "--stop-at", "0.5",           "--transcript", "display.txt"};
    std::vector<std::string>       whole  = common;
    whole.insert(whole.end(), {"-o", "whole.wav"});
    std::vector<std::string> tail = common;
    tail.insert(tail.end(), {"--output-from", "0.2", "-o", "tail.wav"});
    ASSERT_EQ(dir.Huxsim(whole).exit_code, 0);
    const std::string whole_display = dir.Read("display.txt");
    const auto        result        = dir.Huxsim(tail);
    ASSERT_EQ(result.exit_code, 0) << result.err;

    const sim_test::Wav all  = ReadWav(dir.Path("whole.wav"));
    const sim_test::Wav part = ReadWav(dir.Path("tail.wav"));
    ASSERT_EQ(part.Frames(), all.Frames() - 9600);
    EXPECT_EQ(part.Channel(0, 0, part.Frames()), all.Channel(0, 9600, all.Frames()));
    EXPECT_EQ(dir.Read("display.txt"), whole_display) << "the run itself is the same";
}

TEST(Render, PressesPastTheEndAreReportedNotRun)
{
    ScratchDir dir;
    dir.Write("many.press", "Right 5000\n");
    const auto result =
        dir.Huxsim({"render", "--fresh-flash", "--script", "many.press", "--stop-at", "1", "-q"});
    ASSERT_EQ(result.exit_code, 0) << result.err;
    EXPECT_NE(result.err.find(
                  "note: the press script presses buttons until 425.155 s after power-on, past the end of "
                  "the render at 1.1 s after power-on; 4989 of its presses came too late"),
              std::string::npos)
        << result.err;
}
