// Patches end to end: built into images, dumped back without losing a byte, compared,
// and loaded into the running firmware through its system page.
#include <gtest/gtest.h>

#include <algorithm>

#include "support_programs.h"

using sim_test::ScratchDir;

namespace
{
// Values away from the defaults in every kind of field, a bool stored as a raw byte
// (as a damaged record holds it), a negative zero, a denormal float and non-zero
// padding.
const char* const kUnusualPatch = R"({
  "oscOn": true, "oscFreq": 1234.5, "oscDetune": -0.0, "filterRes": 1e-40,
  "decimatorBitsToCrush": -5, "slicer_record_samples_max": 4000000000, "chorusOn": 7,
  "smSeqMidi": [[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16],
                [0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0],
                [127,127,127,127,127,127,127,127,127,127,127,127,127,127,127,255]],
  "cvOffset": [-0.99, 0.99, 0.1, 0.2, 0.3, 0.4],
  "padBytes": "0102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f202122232425262728292a2b2c2d2e2f303132333435"
})";

// From power-on: Right to "U", Select opens the system page, Right to "S", Up saves.
const char* const kSave = "Right\nSelect\nRight\nUp\n";
}  // namespace

TEST(PatchFiles, ADumpOfAnImageBuiltFromADumpIsByteIdentical)
{
    ScratchDir dir;
    dir.Write("unusual.json", kUnusualPatch);
    ASSERT_EQ(dir.Huxsim({"patch", "build", "unusual.json", "-o", "first.img"}).exit_code, 0);
    const auto dump = dir.Huxsim({"patch", "dump", "first.img"});
    ASSERT_EQ(dump.exit_code, 0) << dump.err;
    dir.Write("dumped.json", dump.out);
    ASSERT_EQ(dir.Huxsim({"patch", "build", "dumped.json", "-o", "second.img"}).exit_code, 0);

    EXPECT_EQ(dir.Read("first.img").size(), 692u);
    EXPECT_EQ(dir.Read("first.img"), dir.Read("second.img"));
    EXPECT_EQ(dir.Huxsim({"patch", "dump", "second.img"}).out, dump.out);
    EXPECT_NE(dump.out.find("\"chorusOn\": 7"), std::string::npos) << dump.out;
    EXPECT_NE(dump.out.find("\"oscFreq\": 1234.5,"), std::string::npos) << dump.out;
}

TEST(PatchFiles, TheDefaultsOfAPatchAreWhatTheFirmwareSavesAtPowerOn)
{
    ScratchDir dir;
    dir.Write("save.press", kSave);
    dir.Write("empty.json", "{}");
    const auto render = dir.Huxsim(
        {"render", "--fresh-flash", "--script", "save.press", "--stop-at", "1", "--flash-out", "saved.img"});
    ASSERT_EQ(render.exit_code, 0) << render.err;
    ASSERT_EQ(dir.Huxsim({"patch", "build", "empty.json", "-o", "defaults.img"}).exit_code, 0);

    const auto diff = dir.Huxsim({"patch", "diff", "defaults.img", "saved.img"});
    EXPECT_EQ(diff.exit_code, 0) << diff.out << diff.err;
    EXPECT_EQ(dir.Read("saved.img"), dir.Read("defaults.img"));
}

TEST(PatchFiles, DiffListsEachDifferingFieldOnALineAndExitsOneWhenAnyDiffer)
{
    ScratchDir dir;
    dir.Write("a.json", "{}");
    dir.Write("b.json", R"({"oscFreq": 1000, "smSeqMidi": [[36,36,36,40,36,36,36,36,36,36,36,36,36,36,36,36],
                                                      [36,36,36,36,36,36,36,36,36,36,36,36,36,36,36,36],
                                                      [36,36,36,36,36,36,36,36,36,36,36,36,36,36,36,36]]})");
    ASSERT_EQ(dir.Huxsim({"patch", "build", "b.json", "-o", "b.img"}).exit_code, 0);

    const auto differ = dir.Huxsim({"patch", "diff", "a.json", "b.img"});
    EXPECT_EQ(differ.exit_code, 1);
    EXPECT_EQ(differ.out, "oscFreq: 440.0 -> 1000.0\nsmSeqMidi[0][3]: 36 -> 40\n");
    const auto same = dir.Huxsim({"patch", "diff", "b.json", "b.img"});
    EXPECT_EQ(same.exit_code, 0);
    EXPECT_EQ(same.out, "");
}

TEST(PatchLoad, APatchIsLoadedThroughTheSystemPageAndHeard)
{
    ScratchDir dir;
    dir.Write("tone.json", R"({"oscOn": true, "oscFreq": 1000, "oscAmp": 0.5, "slicerOn": false})");
    const auto result = dir.Huxsim({"render", "--flash", "flash.bin", "--patch", "tone.json", "--stop-at",
                                    "1.5", "--flash-out", "final.img", "--transcript", "display.txt"});
    ASSERT_EQ(result.exit_code, 0) << result.err;

    const auto dump = dir.Huxsim({"patch", "dump", "final.img"});
    ASSERT_EQ(dump.exit_code, 0) << dump.err;
    EXPECT_NE(dump.out.find("\"oscFreq\": 1000.0,"), std::string::npos);
    const auto kept = dir.Huxsim({"patch", "diff", "flash.bin", "final.img"});
    EXPECT_EQ(kept.exit_code, 0) << "the flash file keeps the patch: " << kept.out << kept.err;

    const sim_test::Wav      out      = sim_test::ReadWav(dir.Path("out.wav"));
    const std::vector<float> power_on = out.Channel(0, 4800, 9600);
    const std::vector<float> after    = out.Channel(0, 48000, 72000);
    const auto loudest = [](const std::vector<float>& s) { return *std::max_element(s.begin(), s.end()); };
    EXPECT_LT(loudest(power_on), 0.001f) << "the firmware starts from its defaults, oscillators off";
    EXPECT_NEAR(loudest(after), 0.5f, 0.02f);
    EXPECT_NEAR(sim_test::ZeroCrossingsPerSecond(after), 2000.0, 10.0);
    EXPECT_NE(dir.Read("display.txt").find("|O---------      |"), std::string::npos)
        << "back on the main page: oscillators on, slicer off";
}

TEST(PatchLoad, APatchIntoAFlashFileThatHoldsASaveIsTheOneLoadedAndDumped)
{
    ScratchDir dir;
    dir.Write("first.json", R"({"oscOn": true, "oscFreq": 1000, "oscAmp": 0.5, "slicerOn": false})");
    dir.Write("second.json", R"({"oscOn": true, "oscFreq": 500, "oscAmp": 0.5, "slicerOn": false})");
    dir.Write("save.press", kSave);
    // A patch, then a save on the unit, then another patch into the same flash file.
    ASSERT_EQ(dir.Huxsim({"render", "--flash", "flash.bin", "--patch", "first.json", "--stop-at", "1.5"}).exit_code,
              0);
    ASSERT_EQ(dir.Huxsim({"render", "--flash", "flash.bin", "--script", "save.press", "--stop-at", "1"}).exit_code,
              0);
    const auto result = dir.Huxsim({"render", "--flash", "flash.bin", "--patch", "second.json", "--stop-at", "1.5"});
    ASSERT_EQ(result.exit_code, 0) << result.err;

    const sim_test::Wav out = sim_test::ReadWav(dir.Path("out.wav"));
    EXPECT_NEAR(sim_test::ZeroCrossingsPerSecond(out.Channel(0, 48000, 72000)), 1000.0, 10.0);
    const auto dump = dir.Huxsim({"patch", "dump", "flash.bin"});
    ASSERT_EQ(dump.exit_code, 0) << dump.err;
    EXPECT_NE(dump.out.find("\"oscFreq\": 500.0,"), std::string::npos) << dump.out;
}
