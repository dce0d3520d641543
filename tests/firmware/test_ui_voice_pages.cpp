// The voice pages (levels, oscillators, amplitude envelope, filter, pan), the system page
// with save and load, and the input monitor: each item's step, limits, guard and
// arithmetic, and what each page shows where.
#include <gtest/gtest.h>
#include <string.h>

#include <vector>

#include "host/qspi_flash.h"
#include "main.h"
#include "support_flash.h"
#include "support_modules.h"
#include "support_ui.h"
#include "ui.h"

using namespace ui_test;

namespace
{
using ui_test::operator<<;

HuxFXSettings& s = fxSettings;

using FloatEdit = FrontPanelWith<EditCase<float>>;
using ByteEdit  = FrontPanelWith<EditCase<uint8_t>>;
using Display   = FrontPanelWith<DisplayCase>;

TEST_P(FloatEdit, GivesTheExpectedValue)
{
    RunEdit(GetParam());
}
TEST_P(ByteEdit, GivesTheExpectedValue)
{
    RunEdit(GetParam());
}
TEST_P(Display, ShowsTheExpectedText)
{
    RunDisplay(GetParam());
}

// ---- Levels: fixed steps of 0.1 in double precision, the guard tested before the step.

const EditCase<float> kLevelsEdits[] = {
    {"InputLeftUpFrom4_9Gives5", kLevelsPage, 0, 0, 0, &s.gainInputL, 4.9f, 1, kUp, Dbl(4.9f, 0.1)},
    {"InputLeftUpAt5IsRefused", kLevelsPage, 0, 0, 0, &s.gainInputL, 5.0f, 1, kUp, 5.0f},
    {"InputLeftUpFrom4_95EndsAbove5", kLevelsPage, 0, 0, 0, &s.gainInputL, 4.95f, 1, kUp, Dbl(4.95f, 0.1)},
    {"InputLeftUpJustBelow5StillSteps", kLevelsPage, 0, 0, 0, &s.gainInputL, 4.999f, 1, kUp,
     Dbl(4.999f, 0.1)},
    {"InputLeftDownJustAboveZeroStillSteps", kLevelsPage, 0, 0, 0, &s.gainInputL, 0.001f, 1, kDown,
     Dbl(0.001f, -0.1)},
    {"InputLeftDownFrom0_05GoesBelowZero", kLevelsPage, 0, 0, 0, &s.gainInputL, 0.05f, 1, kDown,
     Dbl(0.05f, -0.1)},
    {"InputLeftDownBelowZeroIsRefused", kLevelsPage, 0, 0, 0, &s.gainInputL, -0.05f, 1, kDown, -0.05f},
    {"InputLeftDownAtZeroIsRefused", kLevelsPage, 0, 0, 0, &s.gainInputL, 0.0f, 1, kDown, 0.0f},
    {"InputRightIgnoresTheMultiplier", kLevelsPage, 0, 0, 2, &s.gainInputR, 1.0f, 100, kUp, Dbl(1.0f, 0.1)},
    {"OutputLeftDownFrom0_1KeepsTheDoubleRemainder", kLevelsPage, 0, 0, 4, &s.gainOutputL, 0.1f, 1, kDown,
     Dbl(0.1f, -0.1)},
    {"OutputRightDownIgnoresTheMultiplier", kLevelsPage, 0, 0, 6, &s.gainOutputR, 2.0f, 10, kDown,
     Dbl(2.0f, -0.1)},
};
INSTANTIATE_TEST_SUITE_P(LevelsPage, FloatEdit, ::testing::ValuesIn(kLevelsEdits), CaseName());

const DisplayCase kLevelsDisplay[] = {
    {"FourGainsTimesTenInTwoColumnsEach", kLevelsPage, 0, [] {}, 0, 0, "10101010        "},
    {"RowOneIsBlank", kLevelsPage, 0, [] {}, 1, 0, "                "},
    {"ASlightlyNegativeGainShowsZero", kLevelsPage, 0, [] { s.gainInputL = Dbl(0.05f, -0.1); }, 0, 0, "0 "},
    {"AGainAbove5ShowsTwoDigits", kLevelsPage, 0, [] { s.gainInputR = Dbl(4.95f, 0.1); }, 0, 2, "50"},
    {"AGainBelowOneShowsOneDigit", kLevelsPage, 0, [] { s.gainOutputR = 0.5f; }, 0, 6, "5 "},
};
INSTANTIATE_TEST_SUITE_P(LevelsPage, Display, ::testing::ValuesIn(kLevelsDisplay), CaseName());

// ---- Oscillators.

const EditCase<float> kOscEdits[] = {
    {"FreqDownFrom2_5Gives1_5", kOscPage, 0, 0, 3, &s.oscFreq, 2.5f, 1, kDown, 1.5f},
    {"FreqDownFrom2StopsAt1", kOscPage, 0, 0, 3, &s.oscFreq, 2.0f, 1, kDown, 1.0f},
    {"FreqDownBelow1StopsAt1", kOscPage, 0, 0, 3, &s.oscFreq, 440.0f, 1000, kDown, 1.0f},
    {"FreqUpFrom23999_5StopsAtHalfTheSampleRate", kOscPage, 0, 0, 3, &s.oscFreq, 23999.5f, 1, kUp, 24000.0f},
    {"FreqUpStepsByTheMultiplier", kOscPage, 0, 0, 3, &s.oscFreq, 440.0f, 100, kUp, 540.0f},
    {"FreqAboveTheLimitUpBecomesTheLimit", kOscPage, 0, 0, 3, &s.oscFreq, 30000.0f, 1, kUp, 24000.0f},
    {"AmpUpStopsAt0_99", kOscPage, 0, 0, 9, &s.oscAmp, 0.98f, 10, kUp, 0.99f},
    {"AmpDownStopsAtZero", kOscPage, 0, 0, 9, &s.oscAmp, 0.2f, 100, kDown, 0.0f},
    {"DetuneUpBy1", kOscPage, 0, 0, 11, &s.oscDetune, 0.0f, 1, kUp, 1.0f},
    {"DetuneDownStopsAtZero", kOscPage, 0, 0, 11, &s.oscDetune, 10.0f, 10, kDown, 0.0f},
    {"DetuneUpStopsAtHalfTheSampleRate", kOscPage, 0, 0, 11, &s.oscDetune, 23999.5f, 1, kUp, 24000.0f},
    {"Detune2UpStepsByTheMultiplier", kOscPage, 0, 1, 11, &s.oscDetune2, 0.0f, 10, kUp, 10.0f},
    {"Detune2DownStopsAtZero", kOscPage, 0, 1, 11, &s.oscDetune2, 5.0f, 10, kDown, 0.0f},
};
INSTANTIATE_TEST_SUITE_P(OscillatorPage, FloatEdit, ::testing::ValuesIn(kOscEdits), CaseName());

const EditCase<uint8_t> kOscWaveEdits[] = {
    {"WaveformUpIsTheNextOne", kOscPage, 0, 0, 0, &s.oscWaveform, 3, 1, kUp, 4},
    {"WaveformUpIgnoresTheMultiplier", kOscPage, 0, 0, 0, &s.oscWaveform, 5, 100, kUp, 6},
    {"WaveformUpAt7Stays", kOscPage, 0, 0, 0, &s.oscWaveform, 7, 1, kUp, 7},
    {"WaveformUpAt8Stays", kOscPage, 0, 0, 0, &s.oscWaveform, 8, 1, kUp, 8},
    {"WaveformDownFrom8Gives7", kOscPage, 0, 0, 0, &s.oscWaveform, 8, 1, kDown, 7},
    {"WaveformDownAt0Stays", kOscPage, 0, 0, 0, &s.oscWaveform, 0, 1, kDown, 0},
    {"Waveform2UpIsTheNextOne", kOscPage, 0, 1, 0, &s.oscWaveform2, 0, 1, kUp, 1},
    {"Waveform2UpAt7Stays", kOscPage, 0, 1, 0, &s.oscWaveform2, 7, 1, kUp, 7},
    {"Waveform2DownIsThePreviousOne", kOscPage, 0, 1, 0, &s.oscWaveform2, 7, 10, kDown, 6},
};
INSTANTIATE_TEST_SUITE_P(OscillatorPage, ByteEdit, ::testing::ValuesIn(kOscWaveEdits), CaseName());

const DisplayCase kOscDisplay[] = {
    {"Oscillator1InRow0", kOscPage, 0, [] {}, 0, 0, "SIN440   200    "},
    {"Oscillator2InRow1WithoutAFrequency", kOscPage, 0, [] {}, 1, 0, "SIN      200    "},
    {"EachWaveformByName", kOscPage, 0,
     [] {
         s.oscWaveform  = 6;
         s.oscWaveform2 = 4;
     },
     0, 0, "SAP"},
    {"Waveform2ByName", kOscPage, 0, [] { s.oscWaveform2 = 4; }, 1, 0, "SQU"},
    {"AWaveformWithoutANameShowsQuestionMarks", kOscPage, 0, [] { s.oscWaveform = 8; }, 0, 0, "?? "},
    {"AFrequencyIsCutToFiveColumns", kOscPage, 0, [] { s.oscFreq = 123456.0f; }, 0, 3, "12345"},
    {"AModulatedFrequencyShowsItsSource", kOscPage, 0, [] { s.oscFreqMod = 4; }, 0, 3, "C0   "},
    {"AmplitudeTimes100", kOscPage, 0, [] { s.oscAmp = 0.99f; }, 0, 9, "99"},
    {"AModulatedAmplitudeShowsItsSource", kOscPage, 0, [] { s.oscAmpMod = 20; }, 0, 9, "E1"},
    {"ASourceWithoutANameShowsQuestionMarks", kOscPage, 0, [] { s.oscAmpMod = 200; }, 0, 9, "??"},
    {"DetuneIsAlwaysANumber", kOscPage, 0, [] { s.oscDetune = 12.7f; }, 0, 11, "12   "},
    {"AModulatedDetune2ShowsItsSource", kOscPage, 0, [] { s.oscDetune2Mod = 10; }, 1, 11, "MP   "},
    {"Detune2AsANumber", kOscPage, 0, [] { s.oscDetune2 = 3.0f; }, 1, 11, "3    "},
};
INSTANTIATE_TEST_SUITE_P(OscillatorPage, Display, ::testing::ValuesIn(kOscDisplay), CaseName());

// ---- Amplitude envelope: single-precision steps of 0.01.

const EditCase<float> kAdsrEdits[] = {
    {"AttackUpFrom8_995StopsAt9", kAdsrPage, 0, 0, 0, &s.adsrAttack, 8.995f, 1, kUp, 9.0f},
    {"AttackUpWithALargeMultiplierStopsAt9", kAdsrPage, 0, 0, 0, &s.adsrAttack, 1.0f, 1000, kUp, 9.0f},
    {"AttackDownStopsAtZero", kAdsrPage, 0, 0, 0, &s.adsrAttack, 0.0f, 1, kDown, 0.0f},
    {"DecayUpStopsAt9", kAdsrPage, 0, 0, 3, &s.adsrDecay, 9.0f, 1, kUp, 9.0f},
    {"SustainUpStopsAt0_99", kAdsrPage, 0, 0, 6, &s.adsrSustain, 0.98f, 10, kUp, 0.99f},
    {"SustainDown", kAdsrPage, 0, 0, 6, &s.adsrSustain, 0.5f, 1, kDown, 0.5f - 0.01f},
    {"ReleaseUpFrom9_985StopsAt9_99", kAdsrPage, 0, 0, 9, &s.adsrRelease, 9.985f, 1, kUp, 9.99f},
    {"ReleaseUpPasses9", kAdsrPage, 0, 0, 9, &s.adsrRelease, 9.0f, 10, kUp, 9.0f + 0.01f * 10.0f},
    {"GateLevelUp", kAdsrPage, 0, 1, 0, &s.adsrGateLevel, 0.5f, 1, kUp, 0.5f + 0.01f},
    {"GateLevelDownStopsAtZero", kAdsrPage, 0, 1, 0, &s.adsrGateLevel, 0.005f, 1, kDown, 0.0f},
};
INSTANTIATE_TEST_SUITE_P(AdsrPage, FloatEdit, ::testing::ValuesIn(kAdsrEdits), CaseName());

const DisplayCase kAdsrDisplay[] = {
    {"FourTimesTimes100InRow0", kAdsrPage, 0, [] {}, 0, 0, "1  1  10010     "},
    {"GateLevelAndTheTwoSourcesInRow1", kAdsrPage, 0, [] {}, 1, 0, "50 -- --        "},
    {"AdjacentTimesRunTogether", kAdsrPage, 0,
     [] {
         s.adsrAttack = 1.5f;
         s.adsrDecay  = 0.5f;
     },
     0, 0, "15050 "},
    {"TheGateSourceByName", kAdsrPage, 0, [] { s.adsrGateMod = 11; }, 1, 3, "MV"},
    {"TheSustainSourceByName", kAdsrPage, 0, [] { s.adsrSustainMod = 19; }, 1, 6, "E0"},
};
INSTANTIATE_TEST_SUITE_P(AdsrPage, Display, ::testing::ValuesIn(kAdsrDisplay), CaseName());

// ---- Filter.

const EditCase<uint8_t> kFilterTypeEdits[] = {
    {"UpFromLowPassIsHighPass", kFilterPage, 0, 0, 0, &s.filterType, 1, 1, kUp, 2},
    {"UpFromHighPassIsBandPass", kFilterPage, 0, 0, 0, &s.filterType, 2, 1, kUp, 3},
    {"UpFromBandPassWrapsToLowPass", kFilterPage, 0, 0, 0, &s.filterType, 3, 1, kUp, 1},
    {"DownFromLowPassWrapsToBandPass", kFilterPage, 0, 0, 0, &s.filterType, 1, 1, kDown, 3},
    {"DownFromBandPassIsHighPass", kFilterPage, 0, 0, 0, &s.filterType, 3, 1, kDown, 2},
    {"DownFromHighPassIsLowPass", kFilterPage, 0, 0, 0, &s.filterType, 2, 10, kDown, 1},
    {"UpLeavesTypeZero", kFilterPage, 0, 0, 0, &s.filterType, 0, 1, kUp, 0},
    {"DownLeavesTypeZero", kFilterPage, 0, 0, 0, &s.filterType, 0, 1, kDown, 0},
    {"UpLeavesTypeFour", kFilterPage, 0, 0, 0, &s.filterType, 4, 1, kUp, 4},
};
INSTANTIATE_TEST_SUITE_P(FilterPage, ByteEdit, ::testing::ValuesIn(kFilterTypeEdits), CaseName());

const EditCase<float> kFilterEdits[] = {
    {"CutoffDownFrom15Gives5", kFilterPage, 0, 0, 2, &s.filterFreq, 15.0f, 1, kDown, 5.0f},
    {"CutoffDownFrom5StopsAtZero", kFilterPage, 0, 0, 2, &s.filterFreq, 5.0f, 1, kDown, 0.0f},
    {"CutoffUpStepsBy10TimesTheMultiplier", kFilterPage, 0, 0, 2, &s.filterFreq, 100.0f, 10, kUp, 200.0f},
    {"CutoffUpStopsAtHalfTheSampleRate", kFilterPage, 0, 0, 2, &s.filterFreq, 23995.0f, 1, kUp, 24000.0f},
    {"CutoffUpWithAHugeMultiplierStopsAtTheLimit", kFilterPage, 0, 0, 2, &s.filterFreq, 1000.0f, 100000, kUp,
     24000.0f},
    {"ResonanceUpStopsAt0_99", kFilterPage, 0, 0, 8, &s.filterRes, 0.98f, 1, kUp, 0.99f},
    {"ResonanceDownStopsAtZero", kFilterPage, 0, 0, 8, &s.filterRes, 0.0f, 1, kDown, 0.0f},
};
INSTANTIATE_TEST_SUITE_P(FilterPage, FloatEdit, ::testing::ValuesIn(kFilterEdits), CaseName());

const DisplayCase kFilterDisplay[] = {
    {"TypeCutoffAndResonanceInRow0", kFilterPage, 0, [] {}, 0, 0, "L 1000  0       "},
    {"RowOneIsBlank", kFilterPage, 0, [] {}, 1, 0, "                "},
    {"HighPassIsH", kFilterPage, 0, [] { s.filterType = 2; }, 0, 0, "H"},
    {"BandPassIsB", kFilterPage, 0, [] { s.filterType = 3; }, 0, 0, "B"},
    {"TypeZeroIsASpace", kFilterPage, 0, [] { s.filterType = 0; }, 0, 0, " "},
    {"TypeNineIsASpace", kFilterPage, 0, [] { s.filterType = 9; }, 0, 0, " "},
    {"AModulatedCutoffShowsItsSource", kFilterPage, 0, [] { s.filterFreqMod = 11; }, 0, 2, "MV   "},
    {"AModulatedResonanceShowsItsSource", kFilterPage, 0, [] { s.filterResMod = 18; }, 0, 8, "AU"},
    {"ResonanceTimes100", kFilterPage, 0, [] { s.filterRes = 0.99f; }, 0, 8, "99"},
};
INSTANTIATE_TEST_SUITE_P(FilterPage, Display, ::testing::ValuesIn(kFilterDisplay), CaseName());

// ---- Pan: Up in single precision, Down in double precision.

const EditCase<float> kPanEdits[] = {
    {"UpStopsAt0_99", kPanPage, 0, 0, 0, &s.panPan, 0.98f, 10, kUp, 0.99f},
    {"DownStopsAtZero", kPanPage, 0, 0, 0, &s.panPan, 0.005f, 1, kDown, 0.0f},
    {"DownWithTheMultiplierStopsAtZero", kPanPage, 0, 0, 0, &s.panPan, 0.5f, 100, kDown, 0.0f},
};
INSTANTIATE_TEST_SUITE_P(PanPage, FloatEdit, ::testing::ValuesIn(kPanEdits), CaseName());

const DisplayCase kPanDisplay[] = {
    {"PositionTimes100", kPanPage, 0, [] {}, 0, 0, "50              "},
    {"AModulatedPositionShowsItsSource", kPanPage, 0, [] { s.panPanMod = 1; }, 0, 0, "L0 "},
    {"RowOneIsBlank", kPanPage, 0, [] {}, 1, 0, "                "},
};
INSTANTIATE_TEST_SUITE_P(PanPage, Display, ::testing::ValuesIn(kPanDisplay), CaseName());

// ---- System page and input monitor.

const DisplayCase kSystemDisplay[] = {
    {"FiveItemLetters", kSystemPage, 0, [] {}, 0, 0, "ASLG>           "},
    {"RowOneIsBlank", kSystemPage, 0, [] {}, 1, 0, "                "},
};
INSTANTIATE_TEST_SUITE_P(SystemPage, Display, ::testing::ValuesIn(kSystemDisplay), CaseName());

const DisplayCase kMonitorDisplay[] = {
    {"ReadingsTimes1000WithTheLastCutToOneDigit", kMonitorPage, 0,
     [] {
         const float readings[6] = {0.5f, 0.25f, 0.125f, 0.0f, 0.999f, 0.75f};
         memcpy(modSources.cvValue, readings, sizeof readings);
     },
     0, 0, "5002501250  9997"},
    {"EachValueOverwritesTheFourthColumnOfThePreviousOne", kMonitorPage, 0,
     [] {
         modSources.cvValue[0] = 1.234f;
         modSources.cvValue[1] = 0.0f;
     },
     0, 0, "1230"},
    {"RowOneIsBlank", kMonitorPage, 0, [] {}, 1, 0, "                "},
};
INSTANTIATE_TEST_SUITE_P(InputMonitorPage, Display, ::testing::ValuesIn(kMonitorDisplay), CaseName());

class SystemPage : public FrontPanel
{
  protected:
    static std::vector<uint8_t> SettingsImage()
    {
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&fxSettings);
        return std::vector<uint8_t>(bytes, bytes + sizeof fxSettings);
    }
    static std::vector<uint8_t> FlashImage() { return engine_test::NewestSavedRecord(); }
};

TEST_F(SystemPage, UpOnSSavesTheSettingsToTheFlash)
{
    ShowPage(kSystemPage, 0, 0, 1);
    s.filterFreq       = 1234.0f;
    s.smSeqMidi[2][15] = 99;
    Press(kUp);
    EXPECT_EQ(FlashImage(), SettingsImage());
    EXPECT_EQ(Row(0), "ASLG>           ") << "no message";
}

TEST_F(SystemPage, AHeldUpOnSSavesAgainAtEveryAcceptedRepeat)
{
    ShowPage(kSystemPage, 0, 0, 1);
    const size_t erases = host::QspiFlash::Get().Erases().size();
    for(int action = 1; action <= 3; action++)
    {
        s.reverbWet = 0.1f * (float)action;
        Press(kUp);
        EXPECT_EQ(host::QspiFlash::Get().Erases().size(), erases + action);
        EXPECT_EQ(FlashImage(), SettingsImage()) << "action " << action;
    }
}

TEST_F(SystemPage, UpOnLLoadsTheSavedSettingsAndReappliesThem)
{
    ShowPage(kSystemPage, 0, 0, 1);
    s.overdriveDrive = 0.8f;
    s.filterType     = 3;
    Press(kUp);  // save
    const std::vector<uint8_t> saved = SettingsImage();
    s.overdriveDrive                 = 0.2f;
    s.filterType                     = 1;
    FXOverdriveSet();
    ASSERT_EQ(fxOverdrive.GetDrive(), 0.2f);

    Press(kRight);
    Press(kUp);  // load
    EXPECT_EQ(SettingsImage(), saved);
    EXPECT_EQ(fxOverdrive.GetDrive(), 0.8f) << "the engine follows the loaded record";
}

TEST_F(SystemPage, UpOnLWithNothingSavedLeavesTheSettings)
{
    host::QspiFlash::Get().EraseAll();
    ShowPage(kSystemPage, 0, 0, 2);
    s.filterFreq                      = 777.0f;
    const std::vector<uint8_t> before = SettingsImage();
    Press(kUp);
    EXPECT_EQ(SettingsImage(), before);
}

TEST_F(SystemPage, ALoadOfARecordThePanelCannotSetShowsQuestionMarksAndKeepsTheSettings)
{
    std::vector<uint8_t> record = SettingsImage();
    const float          nan    = __builtin_nanf("");
    memcpy(&record[offsetof(HuxFXSettings, gainOutputL)], &nan, sizeof(nan));
    engine_test::PutSlot(1, engine_test::SlotImage(record, 1));
    ShowPage(kSystemPage, 0, 0, 2);
    s.filterFreq                      = 777.0f;
    const std::vector<uint8_t> before = SettingsImage();
    Press(kUp);
    EXPECT_EQ(SettingsImage(), before);
    EXPECT_EQ(Row(0), "ASLG>           ");
    EXPECT_EQ(Row(1), "  ??            ") << "under the L";
    EXPECT_EQ(CursorCol(), 2);

    Press(kDown);
    EXPECT_EQ(Row(1), "                ") << "the next press clears the note";
}

struct FlashNoteCase
{
    const char* name;
    uint8_t     col;
    void (*arrange)();
    const char* row1;
};

const FlashNoteCase kFlashNoteCases[] = {
    {"LoadWithNothingSavedShowsDashesUnderL", 2, [] { host::QspiFlash::Get().EraseAll(); }, "  --            "},
    {"LoadOfAGoodSaveShowsNothing", 2, [] { UtilFlashSave(); }, "                "},
    {"SaveTheFlashDidNotTakeShowsQuestionMarksUnderS", 1, [] { host::QspiFlash::Get().CutNextWriteAfter(10); },
     " ??             "},
    {"SaveAfterAnEraseWithoutPowerShowsQuestionMarks", 1, [] { host::QspiFlash::Get().FailWritesAfterNextErase(); },
     " ??             "},
    {"GoodSaveShowsNothing", 1, [] {}, "                "},
};

class FlashNote : public FrontPanelWith<FlashNoteCase>
{};

TEST_P(FlashNote, SaysOnRowOneWhatTheSaveOrLoadCameTo)
{
    const FlashNoteCase& c = GetParam();
    c.arrange();
    ShowPage(kSystemPage, 0, 0, c.col);
    Press(kUp);
    EXPECT_EQ(Row(1), c.row1);
}

INSTANTIATE_TEST_SUITE_P(SystemPage, FlashNote, ::testing::ValuesIn(kFlashNoteCases), CaseName());

TEST_F(SystemPage, DownAndTheOtherItemsUpNeitherSaveNorLoad)
{
    const size_t               erases = host::QspiFlash::Get().Erases().size();
    const std::vector<uint8_t> before = SettingsImage();
    for(uint8_t col = 0; col < 5; col++)
    {
        ShowPage(kSystemPage, 0, 0, col);
        Press(kDown);
        if(col != 1 && col != 2)
            Press(kUp);
        EXPECT_EQ(ui.uiMode, kSystemPage);
    }
    EXPECT_EQ(host::QspiFlash::Get().Erases().size(), erases);
    EXPECT_EQ(SettingsImage(), before);
}

struct SystemOpenCase
{
    const char* name;
    uint8_t     col, page;
};

const SystemOpenCase kSystemOpenCases[] = {
    {"SelectOnAOpensTheInputMonitor", 0, kMonitorPage}, {"SelectOnSDoesNothing", 1, kSystemPage},
    {"SelectOnLDoesNothing", 2, kSystemPage},           {"SelectOnGOpensTheGateLength", 3, kSmGateLenPage},
    {"SelectOnArrowOpensTheOutputs", 4, kOutputsPage},
};

class SystemSelect : public FrontPanelWith<SystemOpenCase>
{};

TEST_P(SystemSelect, OpensItsPageOnTheFirstItem)
{
    const SystemOpenCase& c = GetParam();
    ShowPage(kSystemPage, 0, 0, c.col);
    Press(kSelect);
    EXPECT_EQ(ui.uiMode, c.page);
    EXPECT_EQ(ui.uiSubRow, 0);
    EXPECT_EQ(ui.uiSubCol, c.page == kSystemPage ? c.col : 0);
}

INSTANTIATE_TEST_SUITE_P(SystemPage, SystemSelect, ::testing::ValuesIn(kSystemOpenCases), CaseName());

TEST_F(SystemPage, TheGateLengthAndOutputsPagesReturnToTheMainPage)
{
    for(uint8_t col : {3, 4})
    {
        ui.uiMode    = kMainPage;
        ui.uiMainCol = 1;
        Press(kSelect);
        ShowPage(kSystemPage, 0, 0, col);
        Press(kSelect);
        Press(kLeft);
        EXPECT_EQ(ui.uiMode, kMainPage);
        EXPECT_EQ(ui.uiMainCol, 1) << "the system cell is still selected";
    }
}

class InputMonitor : public FrontPanel
{};

TEST_F(InputMonitor, LeftReturnsToTheSystemPageOnItsFirstItem)
{
    ShowPage(kSystemPage, 0, 0, 0);
    Press(kSelect);
    ASSERT_EQ(ui.uiMode, kMonitorPage);
    Press(kLeft);
    EXPECT_EQ(ui.uiMode, kSystemPage);
    EXPECT_EQ(ui.uiSubRow, 0);
    EXPECT_EQ(ui.uiSubCol, 0);
}

TEST_F(InputMonitor, TheReadingsRefreshOnlyWithAPress)
{
    ShowPage(kMonitorPage);
    modSources.cvValue[0] = 0.5f;
    Release();
    EXPECT_EQ(Field(0, 0, 3), "0  ") << "without a press the old reading stays";
    for(uint8_t button : {kUp, kDown, kRight, kSelect})
    {
        modSources.cvValue[0] = 0.1f * (float)button;
        Press(button);
        EXPECT_EQ(ui.uiMode, kMonitorPage);
        EXPECT_EQ(Field(0, 0, 3), std::to_string((int)(modSources.cvValue[0] * 1000.0f)));
    }
}
}  // namespace
