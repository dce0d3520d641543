// Command-line habits end to end: "-" for standard input and output in a pipe, the
// documented top of a control level, float WAV files that common tools read without
// complaint, and the CV CSV listing each change once.
#include <string.h>
#include <unistd.h>

#include <cmath>

#include <gtest/gtest.h>

#include "support_programs.h"

using sim_test::ReadWav;
using sim_test::ScratchDir;

namespace
{
std::vector<float> Tone(int rate, double hz, double seconds)
{
    std::vector<float> tone(static_cast<size_t>(rate * seconds));
    for(size_t n = 0; n < tone.size(); ++n)
        tone[n] = 0.5f * static_cast<float>(sin(2.0 * M_PI * hz * n / rate));
    return tone;
}

uint32_t Le32(const std::string& bytes, size_t at)
{
    uint32_t value;
    memcpy(&value, bytes.data() + at, 4);
    return value;
}

uint16_t Le16(const std::string& bytes, size_t at)
{
    uint16_t value;
    memcpy(&value, bytes.data() + at, 2);
    return value;
}
}  // namespace

TEST(StandardStreams, AudioComesFromStandardInputAndGoesToStandardOutput)
{
    ScratchDir dir;
    sim_test::WriteWav(dir.Path("tone.wav"), 44100, 1, Tone(44100, 441.0, 0.5));
    const std::vector<std::string> common = {"render", "--fresh-flash", "--tail", "0", "-q"};

    std::vector<std::string> files = common;
    files.insert(files.end(), {"-i", "tone.wav", "-o", "files.wav"});
    ASSERT_EQ(dir.Huxsim(files).exit_code, 0);
    std::vector<std::string> piped = common;
    piped.insert(piped.end(), {"-i", "-", "-o", "-"});
    const auto result = dir.Huxsim(piped, dir.Read("tone.wav"));
    ASSERT_EQ(result.exit_code, 0) << result.err;

    EXPECT_EQ(result.out, dir.Read("files.wav")) << "the same render, byte for byte";
    EXPECT_FALSE(dir.Exists("-"));
}

TEST(FloatWav, TheHeaderHasAnExtendedFormatChunkAndAFactChunk)
{
    ScratchDir dir;
    ASSERT_EQ(dir.Huxsim({"render", "--fresh-flash", "--stop-at", "0.25", "-q"}).exit_code, 0);
    const std::string wav = dir.Read("out.wav");
    ASSERT_GT(wav.size(), 58u);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_EQ(Le32(wav, 4), wav.size() - 8);
    EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(Le32(wav, 16), 18u) << "the format chunk carries its extension size";
    EXPECT_EQ(Le16(wav, 20), 3u) << "IEEE float";
    EXPECT_EQ(Le16(wav, 22), 2u);
    EXPECT_EQ(Le32(wav, 24), 48000u);
    EXPECT_EQ(Le16(wav, 34), 32u);
    EXPECT_EQ(Le16(wav, 36), 0u) << "no extension";
    EXPECT_EQ(wav.substr(38, 4), "fact");
    EXPECT_EQ(Le32(wav, 46), 12000u) << "the frame count";
    EXPECT_EQ(wav.substr(50, 4), "data");
    EXPECT_EQ(Le32(wav, 54), 12000u * 8);
    EXPECT_EQ(ReadWav(dir.Path("out.wav")).Frames(), 12000u);
}

TEST(FloatWav, SoxReadsEveryOutputFormatWithoutAWarning)
{
    const std::string sox = "/usr/bin/sox";
    if(access(sox.c_str(), X_OK) != 0)
        GTEST_SKIP() << "sox is not installed (scripts/packages.txt lists it)";
    ScratchDir dir;
    for(const char* bits : {"32", "24", "16"})
    {
        const std::string name = std::string("out") + bits + ".wav";
        ASSERT_EQ(dir.Huxsim({"render", "--fresh-flash", "--stop-at", "0.25", "-q", "--bits", bits,
                              "--cv-out", std::string("cv") + bits + ".wav", "-o", name})
                      .exit_code,
                  0);
        for(const std::string& file : {name, std::string("cv") + bits + ".wav"})
        {
            const auto read = dir.Program(sox, {"-V2", file, "-n", "stat"});
            EXPECT_EQ(read.exit_code, 0) << file;
            EXPECT_EQ(read.err.find("WARN"), std::string::npos) << file << ": " << read.err;
        }
    }
}

TEST(ControlLevels, TheDocumentedTopOfThreePointThreeVoltsIsFullScale)
{
    ScratchDir dir;
    const auto result = dir.HuxsimBench({"render", "--control", "C0=3.3V", "--control", "C1=1", "--control",
                                         "G0=0V", "--stop-at", "0.5", "--transcript", "display.txt"});
    ASSERT_EQ(result.exit_code, 0) << result.err;
    EXPECT_NE(dir.Read("display.txt").find("|99  99  0   "), std::string::npos) << dir.Read("display.txt");
}

TEST(CvCsv, ListsEachOutputsLevelAtTheStartAndThenOnlyItsChanges)
{
    ScratchDir dir;
    ASSERT_EQ(dir.Huxsim({"render", "--fresh-flash", "--stop-at", "1", "-q", "--cv-out", "cv.csv"}).exit_code,
              0);
    EXPECT_EQ(dir.Read("cv.csv"), "seconds,output,code,volts\n0.000000,cv0,0,0.0000\n0.000000,cv1,0,0.0000\n")
        << "the firmware writes the same codes again and again; they are no changes";
}
