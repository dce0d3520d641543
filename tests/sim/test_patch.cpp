// Patches end to end: built into images, dumped back without losing a byte, compared,
// and loaded into the running firmware through its system page.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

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
    const auto first =
        dir.Huxsim({"patch", "build", "unusual.json", "--allow-out-of-range", "-o", "first.img"});
    ASSERT_EQ(first.exit_code, 0) << first.err;
    EXPECT_NE(first.err.find("warning: chorusOn: 7 is outside what the panel can set"), std::string::npos)
        << first.err;
    const auto dump = dir.Huxsim({"patch", "dump", "first.img"});
    ASSERT_EQ(dump.exit_code, 0) << dump.err;
    dir.Write("dumped.json", dump.out);
    ASSERT_EQ(
        dir.Huxsim({"patch", "build", "dumped.json", "--allow-out-of-range", "-o", "second.img"}).exit_code,
        0);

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
    EXPECT_FALSE(dir.Exists("flash.bin")) << "the patch ran on a scratch copy of the flash";

    const sim_test::Wav      out   = sim_test::ReadWav(dir.Path("out.wav"));
    const std::vector<float> first = out.Channel(0, 0, 480);
    const std::vector<float> after = out.Channel(0, 48000, 72000);
    const auto loudest = [](const std::vector<float>& s) { return *std::max_element(s.begin(), s.end()); };
    EXPECT_NEAR(loudest(first), 0.5f, 0.02f) << "the output starts once the patch is loaded";
    EXPECT_NEAR(loudest(after), 0.5f, 0.02f);
    EXPECT_NEAR(sim_test::ZeroCrossingsPerSecond(after), 2000.0, 10.0);
    EXPECT_NE(dir.Read("display.txt").find("|O---------      |"), std::string::npos)
        << "back on the main page: oscillators on, slicer off";
}

namespace
{
struct ErasedFlashCase
{
    const char*                name;
    std::optional<std::string> content;  // of the flash file; none: there is no file
    const char*                note;
};

void PrintTo(const ErasedFlashCase& c, std::ostream* os)
{
    *os << c.name;
}

class DumpOfAnErasedFlash : public testing::TestWithParam<ErasedFlashCase>
{};
}  // namespace

TEST_P(DumpOfAnErasedFlash, WritesThePowerOnSettingsWithANote)
{
    ScratchDir dir;
    dir.Write("empty.json", "{}");
    ASSERT_EQ(dir.Huxsim({"patch", "build", "empty.json", "-o", "defaults.img"}).exit_code, 0);
    const std::string defaults = dir.Huxsim({"patch", "dump", "defaults.img"}).out;
    if(GetParam().content)
        dir.Write("flash.bin", *GetParam().content);

    const auto dump = dir.Huxsim({"patch", "dump", "flash.bin"});
    EXPECT_EQ(dump.exit_code, 0) << dump.err;
    EXPECT_EQ(dump.out, defaults);
    EXPECT_NE(dump.err.find(std::string("flash.bin ") + GetParam().note + ": an erased flash"),
              std::string::npos)
        << dump.err;
}

INSTANTIATE_TEST_SUITE_P(PatchFiles, DumpOfAnErasedFlash,
                         testing::Values(ErasedFlashCase{"Missing", std::nullopt, "does not exist"},
                                         ErasedFlashCase{"Empty", "", "is empty"},
                                         ErasedFlashCase{"Erased", std::string(4096, '\xff'),
                                                         "holds an erased slot"}),
                         [](const testing::TestParamInfo<ErasedFlashCase>& info) { return info.param.name; });

TEST(FlashFile, ARunThatSavesNothingLeavesNoFileAndASaveMakesOne)
{
    ScratchDir        dir;
    const std::string flash = "data/huxsim/flash.bin";
    ASSERT_EQ(dir.Huxsim({"render", "--stop-at", "0.5", "-q"}).exit_code, 0);
    EXPECT_FALSE(dir.Exists(flash)) << "nothing saved, no file";

    dir.Write("save.press", kSave);
    ASSERT_EQ(dir.Huxsim({"render", "--stop-at", "1", "-q", "--script", "save.press"}).exit_code, 0);
    ASSERT_TRUE(dir.Exists(flash));
    const auto dump = dir.Huxsim({"patch", "dump", dir.Path(flash)});
    EXPECT_EQ(dump.exit_code, 0) << dump.err;
    EXPECT_EQ(dump.err, "") << "a saved record, no note";
}

TEST(FlashFile, APatchOnTheCommandLineLeavesTheSavedSettingsAloneUnlessKept)
{
    ScratchDir dir;
    dir.Write("save.press", kSave);
    dir.Write("tone.json", R"({"oscOn": true, "oscFreq": 1000})");
    ASSERT_EQ(dir.Huxsim({"render", "--flash", "flash.bin", "--script", "save.press", "--stop-at", "1", "-q"})
                  .exit_code,
              0);
    const std::string saved = dir.Read("flash.bin");

    const auto scratch =
        dir.Huxsim({"render", "--flash", "flash.bin", "--patch", "tone.json", "--stop-at", "0.5", "-q"});
    ASSERT_EQ(scratch.exit_code, 0) << scratch.err;
    EXPECT_EQ(dir.Read("flash.bin"), saved) << "the user's saved settings stay";

    const auto kept = dir.Huxsim(
        {"render", "--flash", "flash.bin", "--patch", "tone.json", "--keep-patch", "--stop-at", "0.5", "-q"});
    ASSERT_EQ(kept.exit_code, 0) << kept.err;
    EXPECT_NE(dir.Huxsim({"patch", "dump", "flash.bin"}).out.find("\"oscFreq\": 1000.0"), std::string::npos);
}

TEST(PatchFiles, ChoicesAreWrittenAsThePanelsNamesAndReadAsNamesOrNumbers)
{
    ScratchDir dir;
    dir.Write("numbers.json", R"({"oscWaveform": 2, "filterType": 2, "outCV0Mod": 10, "smType": [4, 0, 0]})");
    dir.Write(
        "names.json",
        R"({"oscWaveform": "SAW", "filterType": "h", "outCV0Mod": "MP", "smType": ["SEQ", "NOI", "NOI"]})");
    ASSERT_EQ(dir.Huxsim({"patch", "build", "numbers.json", "-o", "numbers.img"}).exit_code, 0);
    ASSERT_EQ(dir.Huxsim({"patch", "build", "names.json", "-o", "names.img"}).exit_code, 0);
    EXPECT_EQ(dir.Read("numbers.img"), dir.Read("names.img"));

    const std::string dump = dir.Huxsim({"patch", "dump", "names.img"}).out;
    for(const char* line : {"\"oscWaveform\": \"SAW\",", "\"filterType\": \"H\",", "\"outCV0Mod\": \"MP\",",
                            "\"smType\": [\"SEQ\",\"NOI\",\"NOI\"],", "\"inputChannel\": \"S\","})
        EXPECT_NE(dump.find(line), std::string::npos) << line << "\n" << dump;
}

TEST(PatchEdits, SetChangesOneValueOfAPatchOrOfThePowerOnSettings)
{
    ScratchDir dir;
    dir.Write("base.json", R"({"oscFreq": 1000})");
    const auto built = dir.Huxsim({"patch", "build", "base.json", "--set", "oscWaveform=SAW", "--set",
                                   "lfoFreq[1]=2", "--set", "smSeqMidi[2][15]=40", "-o", "edited.img"});
    ASSERT_EQ(built.exit_code, 0) << built.err;
    const std::string dump = dir.Huxsim({"patch", "dump", "edited.img"}).out;
    for(const char* line :
        {"\"oscFreq\": 1000.0,", "\"oscWaveform\": \"SAW\",", "\"lfoFreq\": [10.0,2.0,10.0],", "36,36,40]\n"})
        EXPECT_NE(dump.find(line), std::string::npos) << line << "\n" << dump;

    ASSERT_EQ(dir.Huxsim({"patch", "build", "--set", "oscOn=true", "-o", "on.img"}).exit_code, 0);
    EXPECT_EQ(dir.Huxsim({"patch", "diff", "base.json", "on.img"}).out,
              "oscOn: false -> true\noscFreq: 1000.0 -> 440.0\n");
}

TEST(PatchEdits, SetOnRenderLoadsTheEditedPowerOnSettingsThroughThePanel)
{
    ScratchDir dir;
    const auto result = dir.Huxsim({"render", "--fresh-flash", "--set", "oscOn=true", "--set", "oscFreq=1000",
                                    "--set", "oscAmp=0.5", "--set", "slicerOn=false", "--stop-at", "0.5",
                                    "--transcript", "display.txt"});
    ASSERT_EQ(result.exit_code, 0) << result.err;
    const std::vector<float> out = sim_test::ReadWav(dir.Path("out.wav")).Channel(0, 0, 24000);
    EXPECT_NEAR(*std::max_element(out.begin(), out.end()), 0.5f, 0.02f);
    EXPECT_NEAR(sim_test::ZeroCrossingsPerSecond(out), 2000.0, 10.0);
    EXPECT_NE(dir.Read("display.txt").find("|O---------      |"), std::string::npos);
}

TEST(PatchEdits, AllowOutOfRangeTakesTheValueWithAWarning)
{
    ScratchDir dir;
    const auto refused = dir.Huxsim({"patch", "build", "--set", "delayFeedbackL=1.5", "-o", "x.img"});
    EXPECT_EQ(refused.exit_code, 2);
    EXPECT_NE(
        refused.err.find("--set delayFeedbackL=1.5: delayFeedbackL: 1.5 is outside what the panel can set "
                         "(0 to 0.99)"),
        std::string::npos)
        << refused.err;
    EXPECT_FALSE(dir.Exists("x.img"));

    const auto allowed =
        dir.Huxsim({"patch", "build", "--set", "delayFeedbackL=1.5", "--allow-out-of-range", "-o", "x.img"});
    EXPECT_EQ(allowed.exit_code, 0) << allowed.err;
    EXPECT_NE(allowed.err.find("warning: delayFeedbackL: 1.5 is outside"), std::string::npos) << allowed.err;
    EXPECT_NE(dir.Huxsim({"patch", "dump", "x.img"}).out.find("\"delayFeedbackL\": 1.5,"), std::string::npos);
}

TEST(PatchLoad, APatchIntoAFlashFileThatHoldsASaveIsTheOneLoadedAndDumped)
{
    ScratchDir dir;
    dir.Write("first.json", R"({"oscOn": true, "oscFreq": 1000, "oscAmp": 0.5, "slicerOn": false})");
    dir.Write("second.json", R"({"oscOn": true, "oscFreq": 500, "oscAmp": 0.5, "slicerOn": false})");
    dir.Write("save.press", kSave);
    // A patch, then a save on the unit, then another patch into the same flash file.
    ASSERT_EQ(dir.Huxsim({"render", "--flash", "flash.bin", "--patch", "first.json", "--keep-patch", "--stop-at", "1.5"}).exit_code,
              0);
    ASSERT_EQ(dir.Huxsim({"render", "--flash", "flash.bin", "--script", "save.press", "--stop-at", "1"}).exit_code,
              0);
    const auto result = dir.Huxsim({"render", "--flash", "flash.bin", "--patch", "second.json", "--keep-patch", "--stop-at", "1.5"});
    ASSERT_EQ(result.exit_code, 0) << result.err;

    const sim_test::Wav out = sim_test::ReadWav(dir.Path("out.wav"));
    EXPECT_NEAR(sim_test::ZeroCrossingsPerSecond(out.Channel(0, 48000, 72000)), 1000.0, 10.0);
    const auto dump = dir.Huxsim({"patch", "dump", "flash.bin"});
    ASSERT_EQ(dump.exit_code, 0) << dump.err;
    EXPECT_NE(dump.out.find("\"oscFreq\": 500.0,"), std::string::npos) << dump.out;
}
