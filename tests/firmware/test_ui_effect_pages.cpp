// The effect pages (decimator, overdrive, delay, chorus, reverb, slicer): each item's
// step, limits, guard and arithmetic, and what each page shows where.
#include <gtest/gtest.h>

#include "main.h"
#include "support_ui.h"
#include "ui.h"

using namespace ui_test;

namespace
{
using ui_test::operator<<;

// Puts an effect page on the front panel, presses a button or redraws, and compares a settings
// field or a piece of display text with the value in a table. An edit row holds the cursor
// position, the field to watch, a start value, a multiplier, a button and the expected result; a
// display row holds a setup lambda, a position and the expected text. The TEST_P bodies are
// shared, and the pages feed them their own tables. The two TEST_F suites cover Select, which
// takes several presses in order. Tables, lambdas and tests all reach the one global settings
// object through s, so a case leaves its mark there.
HuxFXSettings& s = fxSettings;

using FloatEdit = FrontPanelWith<EditCase<float>>;
using IntEdit   = FrontPanelWith<EditCase<int>>;
using CountEdit = FrontPanelWith<EditCase<uint32_t>>;
using FlagEdit  = FrontPanelWith<EditCase<bool>>;
using Display   = FrontPanelWith<DisplayCase>;

// Six pages instantiate this body, each under its own prefix. gtest needs the prefix to be unique
// within a suite, so a second float table for the same page would need another prefix.
TEST_P(FloatEdit, GivesTheExpectedValue)
{
    RunEdit(GetParam());
}
TEST_P(IntEdit, GivesTheExpectedValue)
{
    RunEdit(GetParam());
}
// The counts have an unsigned case type of their own because the slicer table starts from
// 4000000000, which a 32-bit int cannot hold.
TEST_P(CountEdit, GivesTheExpectedValue)
{
    RunEdit(GetParam());
}
TEST_P(FlagEdit, GivesTheExpectedValue)
{
    RunEdit(GetParam());
}
// The setup lambdas capture nothing: s has namespace scope, so they can change the settings
// without a capture.
TEST_P(Display, ShowsTheExpectedText)
{
    RunDisplay(GetParam());
}

// ---- Decimator.

const EditCase<float> kDecimatorEdits[] = {
    {"DownsampleUpFrom0_95StopsAt0_99", kDecimatorPage, 0, 0, 0, &s.decimatorDownsampleFactor, 0.95f, 1, kUp,
     0.99f},
    {"DownsampleDownStopsAtZero", kDecimatorPage, 0, 0, 0, &s.decimatorDownsampleFactor, 0.05f, 1, kDown,
     0.0f},
    {"DownsampleDownWithTheMultiplierStopsAtZero", kDecimatorPage, 0, 0, 0, &s.decimatorDownsampleFactor,
     0.5f, 10, kDown, 0.0f},
    {"BitcrushUpStopsAt0_99", kDecimatorPage, 0, 0, 3, &s.decimatorBitcrushFactor, 0.98f, 10, kUp, 0.99f},
};
// The factors clamp where they would overshoot. Downsample steps by 0.1 times the multiplier, so
// 0.95 would reach 1.05 and ends on 0.99, and 0.5 with multiplier 10 would drop to -0.5 and ends
// on 0. Bitcrush steps by 0.01, so 0.98 with multiplier 10 would reach 1.08.
INSTANTIATE_TEST_SUITE_P(DecimatorPage, FloatEdit, ::testing::ValuesIn(kDecimatorEdits), CaseName());

// The bit count is guarded, not clamped: Up does nothing from 16 on, so a stored 20 stays 20
// instead of falling to 16, while Down still takes it to 19. The step is one bit even with
// multiplier 100.
const EditCase<int> kDecimatorBitsEdits[] = {
    {"BitsUpAt16Stays", kDecimatorPage, 0, 0, 6, &s.decimatorBitsToCrush, 16, 1, kUp, 16},
    {"BitsDownAtZeroStays", kDecimatorPage, 0, 0, 6, &s.decimatorBitsToCrush, 0, 1, kDown, 0},
    {"BitsUpFrom15Gives16", kDecimatorPage, 0, 0, 6, &s.decimatorBitsToCrush, 15, 1, kUp, 16},
    {"BitsDownFrom1GivesZero", kDecimatorPage, 0, 0, 6, &s.decimatorBitsToCrush, 1, 1, kDown, 0},
    {"BitsUpByOneWhateverTheMultiplier", kDecimatorPage, 0, 0, 6, &s.decimatorBitsToCrush, 8, 100, kUp, 9},
    {"BitsDownByOne", kDecimatorPage, 0, 0, 6, &s.decimatorBitsToCrush, 8, 1, kDown, 7},
    {"BitsAbove16UpStays", kDecimatorPage, 0, 0, 6, &s.decimatorBitsToCrush, 20, 1, kUp, 20},
    {"BitsAbove16DownStepsBack", kDecimatorPage, 0, 0, 6, &s.decimatorBitsToCrush, 20, 1, kDown, 19},
};
INSTANTIATE_TEST_SUITE_P(DecimatorPage, IntEdit, ::testing::ValuesIn(kDecimatorBitsEdits), CaseName());

// The fields start at columns 0, 3 and 6. A modulated factor shows the name of its source in place
// of its number, and the bit count has two columns, so 123 shows as 12 with a blank after it.
const DisplayCase kDecimatorDisplay[] = {
    {"ThreeFieldsInRow0", kDecimatorPage, 0, [] {}, 0, 0, "50 50 8         "},
    {"RowOneIsBlank", kDecimatorPage, 0, [] {}, 1, 0, "                "},
    {"AModulatedBitcrushShowsItsSource", kDecimatorPage, 0, [] { s.decimatorBitcrushFactorMod = 6; }, 0, 3,
     "G0"},
    {"ANegativeBitCountKeepsItsSign", kDecimatorPage, 0, [] { s.decimatorBitsToCrush = -3; }, 0, 6, "-3"},
    {"ABitCountIsCutToTwoColumns", kDecimatorPage, 0, [] { s.decimatorBitsToCrush = 123; }, 0, 6, "12 "},
};
INSTANTIATE_TEST_SUITE_P(DecimatorPage, Display, ::testing::ValuesIn(kDecimatorDisplay), CaseName());

// ---- Overdrive: Up in single precision, Down in double precision.

const EditCase<float> kOverdriveEdits[] = {
    {"GainUpFrom1_995StopsAt2", kOverdrivePage, 0, 0, 0, &s.overdriveGain, 1.995f, 1, kUp, 2.0f},
    {"GainAboveTheLimitUpBecomesTheLimit", kOverdrivePage, 0, 0, 0, &s.overdriveGain, 2.5f, 1, kUp, 2.0f},
    {"GainDownFrom0_005StopsAtZero", kOverdrivePage, 0, 0, 0, &s.overdriveGain, 0.005f, 1, kDown, 0.0f},
    {"DriveUpFrom0_995StopsAt1", kOverdrivePage, 0, 0, 4, &s.overdriveDrive, 0.995f, 1, kUp, 1.0f},
    {"DriveUpWithTheMultiplierStopsAt1", kOverdrivePage, 0, 0, 4, &s.overdriveDrive, 0.5f, 100, kUp, 1.0f},
};
INSTANTIATE_TEST_SUITE_P(OverdrivePage, FloatEdit, ::testing::ValuesIn(kOverdriveEdits), CaseName());

// Gain has three columns because its limit of 2 shows as 200; drive starts at column 4, so one
// blank still parts the two numbers at full gain.
const DisplayCase kOverdriveDisplay[] = {
    {"GainAndDriveInRow0", kOverdrivePage, 0, [] {}, 0, 0, "100 50          "},
    {"RowOneIsBlank", kOverdrivePage, 0, [] {}, 1, 0, "                "},
    {"TheGainReaches200", kOverdrivePage, 0, [] { s.overdriveGain = 2.0f; }, 0, 0, "200"},
    {"AModulatedGainShowsItsSource", kOverdrivePage, 0, [] { s.overdriveGainMod = 2; }, 0, 0, "L1 "},
    {"AModulatedDriveShowsItsSource", kOverdrivePage, 0, [] { s.overdriveDriveMod = 12; }, 0, 4, "S0 "},
};
INSTANTIATE_TEST_SUITE_P(OverdrivePage, Display, ::testing::ValuesIn(kOverdriveDisplay), CaseName());

// ---- Delay: times in fixed double-precision steps of 0.1, tested before the step.

const EditCase<float> kDelayEdits[] = {
    {"LeftTimeUpAt2IsRefused", kDelayPage, 0, 0, 0, &s.delayDelayL, 2.0f, 1, kUp, 2.0f},
    {"LeftTimeUpFrom1_95EndsAbove2", kDelayPage, 0, 0, 0, &s.delayDelayL, 1.95f, 1, kUp, Dbl(1.95f, 0.1)},
    {"LeftTimeUpJustBelow2StillSteps", kDelayPage, 0, 0, 0, &s.delayDelayL, 1.999f, 1, kUp, Dbl(1.999f, 0.1)},
    {"LeftTimeUpIgnoresTheMultiplier", kDelayPage, 0, 0, 0, &s.delayDelayL, 0.3f, 100, kUp, Dbl(0.3f, 0.1)},
    {"LeftTimeDownBelowATenthIsRefused", kDelayPage, 0, 0, 0, &s.delayDelayL, 0.05f, 1, kDown, 0.05f},
    {"LeftTimeDownFrom0_2Gives0_1", kDelayPage, 0, 0, 0, &s.delayDelayL, 0.2f, 1, kDown, Dbl(0.2f, -0.1)},
    {"LeftTimeDownFromATenthKeepsTheDoubleRemainder", kDelayPage, 0, 0, 0, &s.delayDelayL, 0.1f, 1, kDown,
     Dbl(0.1f, -0.1)},
    {"RightTimeDown", kDelayPage, 0, 1, 0, &s.delayDelayR, 0.4f, 10, kDown, Dbl(0.4f, -0.1)},
    {"RightTimeAbove2UpIsRefused", kDelayPage, 0, 1, 0, &s.delayDelayR, 2.5f, 1, kUp, 2.5f},
    {"LeftFeedbackUpStopsAt0_99", kDelayPage, 0, 0, 4, &s.delayFeedbackL, 0.98f, 10, kUp, 0.99f},
    {"RightFeedbackDownStopsAtZero", kDelayPage, 0, 1, 4, &s.delayFeedbackR, 0.005f, 1, kDown, 0.0f},
};
INSTANTIATE_TEST_SUITE_P(DelayPage, FloatEdit, ::testing::ValuesIn(kDelayEdits), CaseName());

// The two channels have times of their own but share one source for time and one for feedback, so
// setting a single field must change the text in both rows.
const DisplayCase kDelayDisplay[] = {
    {"LeftChannelInRow0", kDelayPage, 0, [] {}, 0, 0, "30  30          "},
    {"RightChannelInRow1", kDelayPage, 0, [] {}, 1, 0, "40  30          "},
    {"ATimeReaches200", kDelayPage, 0, [] { s.delayDelayR = 2.0f; }, 1, 0, "200"},
    {"AModulatedTimeShowsItsSourceInBothRows", kDelayPage, 0, [] { s.delayDelayMod = 5; }, 1, 0, "C1 "},
    {"AModulatedFeedbackShowsItsSourceInBothRows", kDelayPage, 0, [] { s.delayFeedbackMod = 11; }, 0, 4,
     "MV"},
};
INSTANTIATE_TEST_SUITE_P(DelayPage, Display, ::testing::ValuesIn(kDelayDisplay), CaseName());

// An empty fixture, there to give the Select test a suite name of its own, since TEST_F takes the
// suite name from the class.
class DelayPage : public FrontPanel
{};

// Starts on the right-hand row with source 3, so the step to 4 proves that row works too; both
// rows must then read C0, the name for 4.
TEST_F(DelayPage, SelectOnEitherRowStepsTheSharedSourceShownInBothRows)
{
    ShowPage(kDelayPage, 0, 1, 0);
    s.delayDelayMod = 3;
    Press(kSelect);
    EXPECT_EQ(s.delayDelayMod, 4);
    EXPECT_EQ(Field(0, 0, 3), "C0 ");
    EXPECT_EQ(Field(1, 0, 3), "C0 ");

    // The feedback source has not been touched yet, so the first Select takes it from 0 to 1,
    // shown as L0 in both rows.
    ShowPage(kDelayPage, 0, 0, 4);
    Press(kSelect);
    EXPECT_EQ(s.delayFeedbackMod, 1);
    EXPECT_EQ(Field(0, 4, 2), "L0");
    EXPECT_EQ(Field(1, 4, 2), "L0");
    // Relies on the press before it: the source is still 1 when the cursor moves to the right row,
    // so a result of 2 shows that both rows step one counter and not two.
    ShowPage(kDelayPage, 0, 1, 4);
    Press(kSelect);
    EXPECT_EQ(s.delayFeedbackMod, 2) << "the right row steps the same field";
}

// ---- Chorus.

const EditCase<float> kChorusEdits[] = {
    {"DelayUpStopsAt0_99", kChorusPage, 0, 0, 0, &s.chorusDelay, 0.98f, 10, kUp, 0.99f},
    {"DelayDownStopsAtZero", kChorusPage, 0, 0, 0, &s.chorusDelay, 0.0f, 1, kDown, 0.0f},
    {"DepthDownStopsAtZero", kChorusPage, 0, 0, 6, &s.chorusLfoDepth, 0.005f, 1, kDown, 0.0f},
    {"RateUpFrom9999_5StopsAt10000", kChorusPage, 0, 0, 9, &s.chorusLfoFreq, 9999.5f, 1, kUp, 10000.0f},
    {"RateDownFrom0_5StopsAtZero", kChorusPage, 0, 0, 9, &s.chorusLfoFreq, 0.5f, 1, kDown, 0.0f},
    {"RateUpStepsByTheMultiplier", kChorusPage, 0, 0, 9, &s.chorusLfoFreq, 5.0f, 10, kUp, 15.0f},
    {"DryUp", kChorusPage, 0, 1, 0, &s.chorusDry, 0.5f, 1, kUp, 0.5f + 0.01f},
    {"WetDownStopsAtZero", kChorusPage, 0, 1, 3, &s.chorusWet, 0.005f, 1, kDown, 0.0f},
};
// The rate steps by whole units times the multiplier (5 with multiplier 10 gives 15) and clamps to
// 0 and 10000; the other fields here step by 0.01. The expected value of DryUp is written as a
// float sum so that it matches a single-precision step to the last bit.
INSTANTIATE_TEST_SUITE_P(ChorusPage, FloatEdit, ::testing::ValuesIn(kChorusEdits), CaseName());

// The rate begins at column 9 and needs all of columns 9 to 13 for its limit, 10000.
const DisplayCase kChorusDisplay[] = {
    {"DelayFeedbackDepthAndRateInRow0", kChorusPage, 0, [] {}, 0, 0, "50 50 50 0      "},
    {"DryAndWetInRow1", kChorusPage, 0, [] {}, 1, 0, "50 50           "},
    {"TheRateInFiveColumns", kChorusPage, 0, [] { s.chorusLfoFreq = 10000.0f; }, 0, 9, "10000"},
};
INSTANTIATE_TEST_SUITE_P(ChorusPage, Display, ::testing::ValuesIn(kChorusDisplay), CaseName());

class ChorusPage : public FrontPanel
{};

// The rate has no modulation source to step, so Select there leaves the page. The test enters from
// the main page, because the cursor must come back to the cell it started from.
TEST_F(ChorusPage, SelectOnTheRateShowsTheMainPageWithTheChorusCellSelected)
{
    ui.uiMainRow = 1;
    ui.uiMainCol = 8;
    Press(kSelect);
    ASSERT_EQ(ui.uiMode, kChorusPage);
    // Three presses of Right move over the items at columns 3 and 6 to the rate at 9. The asserts
    // before and after stop the test if the cursor is elsewhere, since Select would then do
    // something different.
    for(int item = 0; item < 3; item++)
        Press(kRight);
    ASSERT_EQ(ui.uiSubCol, 9);
    // Taken just before the press, so the memcmp at the end shows that going back to the main page
    // changes no setting.
    const HuxFXSettings before = fxSettings;
    Press(kSelect);
    EXPECT_EQ(ui.uiMode, kMainPage);
    EXPECT_EQ(CursorRow(), 1);
    EXPECT_EQ(CursorCol(), 8);
    EXPECT_EQ(Row(0), "SUEESSSLLLCCGGPP");
    EXPECT_EQ(memcmp(&before, &fxSettings, sizeof before), 0);
}

// ---- Reverb.

const EditCase<float> kReverbEdits[] = {
    {"LowPassUpFrom23999_5StopsAtHalfTheSampleRate", kReverbPage, 0, 0, 0, &s.reverbLPFFreq, 23999.5f, 1, kUp,
     24000.0f},
    {"LowPassUpStepsByTheMultiplier", kReverbPage, 0, 0, 0, &s.reverbLPFFreq, 8000.0f, 1000, kUp, 9000.0f},
    {"LowPassDownStopsAtZero", kReverbPage, 0, 0, 0, &s.reverbLPFFreq, 0.5f, 1, kDown, 0.0f},
    {"FeedbackUpStopsAt0_99", kReverbPage, 0, 0, 6, &s.reverbFeedback, 0.98f, 10, kUp, 0.99f},
    {"WetUpStopsAt0_99", kReverbPage, 0, 0, 12, &s.reverbWet, 0.95f, 10, kUp, 0.99f},
};
// The low-pass steps by 1 times the multiplier, so 8000 with multiplier 1000 gives 9000, and
// 23999.5 plus 1 is cut to 24000. Feedback and wet step by 0.01 and clamp at 0.99.
INSTANTIATE_TEST_SUITE_P(ReverbPage, FloatEdit, ::testing::ValuesIn(kReverbEdits), CaseName());

// The low-pass takes columns 0 to 4, which 24000 fills; feedback, dry and wet follow at columns 6,
// 9 and 12.
const DisplayCase kReverbDisplay[] = {
    {"FourFieldsInRow0", kReverbPage, 0, [] {}, 0, 0, "8000  30 50 50  "},
    {"RowOneIsBlank", kReverbPage, 0, [] {}, 1, 0, "                "},
    {"TheLowPassInFiveColumns", kReverbPage, 0, [] { s.reverbLPFFreq = 24000.0f; }, 0, 0, "24000"},
};
INSTANTIATE_TEST_SUITE_P(ReverbPage, Display, ::testing::ValuesIn(kReverbDisplay), CaseName());

// ---- Slicer: two unsigned counts that refuse a step past their limits.

const EditCase<uint32_t> kSlicerCountEdits[] = {
    {"RecordMaxUpFrom478999Gives479999", kSlicerPage, 0, 0, 0, &s.slicer_record_samples_max, 478999, 1, kUp,
     479999},
    {"RecordMaxUpFrom479000IsRefused", kSlicerPage, 0, 0, 0, &s.slicer_record_samples_max, 479000, 1, kUp,
     479000},
    {"RecordMaxUpStepsByAThousandTimesTheMultiplier", kSlicerPage, 0, 0, 0, &s.slicer_record_samples_max,
     24000, 10, kUp, 34000},
    {"RecordMaxUpWithTheLargestMultiplierIsRefused", kSlicerPage, 0, 0, 0, &s.slicer_record_samples_max,
     24000, 1000000000, kUp, 24000},
    {"RecordMaxDownFrom1001Gives1", kSlicerPage, 0, 0, 0, &s.slicer_record_samples_max, 1001, 1, kDown, 1},
    {"RecordMaxDownFrom1000IsRefused", kSlicerPage, 0, 0, 0, &s.slicer_record_samples_max, 1000, 1, kDown,
     1000},
    {"RecordMaxDownFrom10001WithMultiplier10Gives1", kSlicerPage, 0, 0, 0, &s.slicer_record_samples_max,
     10001, 10, kDown, 1},
    {"RecordMaxDownLargerThanThe32BitRangeIsRefused", kSlicerPage, 0, 0, 0, &s.slicer_record_samples_max,
     4000000000u, 10000000, kDown, 4000000000u},
    {"RepeatsUpFrom997Gives998", kSlicerPage, 0, 1, 0, &s.slicer_playback_rep_max, 997, 1, kUp, 998},
    {"RepeatsUpFrom998IsRefused", kSlicerPage, 0, 1, 0, &s.slicer_playback_rep_max, 998, 1, kUp, 998},
    {"RepeatsUpStepsByTheMultiplier", kSlicerPage, 0, 1, 0, &s.slicer_playback_rep_max, 20, 10, kUp, 30},
    {"RepeatsDownFrom2Gives1", kSlicerPage, 0, 1, 0, &s.slicer_playback_rep_max, 2, 1, kDown, 1},
    {"RepeatsDownFrom1IsRefused", kSlicerPage, 0, 1, 0, &s.slicer_playback_rep_max, 1, 1, kDown, 1},
    {"RepeatsDownByMoreThanTheCountIsRefused", kSlicerPage, 0, 1, 0, &s.slicer_playback_rep_max, 20, 100,
     kDown, 20},
};
// A step that would leave the range is dropped whole, not shortened. The record maximum moves by
// 1000 times the multiplier within 1 to 479999: 478999 reaches the limit, 479000 would give 480000
// and stays. Repeats stay within 1 to 998. The start of 4000000000 guards against 32-bit wrapping:
// 10000000 times 1000 is 10000000000, which would wrap to 1410065408, and a subtraction of that
// would look valid.
INSTANTIATE_TEST_SUITE_P(SlicerPage, CountEdit, ::testing::ValuesIn(kSlicerCountEdits), CaseName());

const EditCase<float> kSlicerLevelEdits[] = {
    {"RecordGateLevelUp", kSlicerPage, 0, 0, 7, &s.slicerRSMModGateLevel, 0.5f, 1, kUp, 0.5f + 0.01f},
    {"RecordGateLevelUpStopsAt0_99", kSlicerPage, 0, 0, 7, &s.slicerRSMModGateLevel, 0.98f, 10, kUp, 0.99f},
    {"PlayGateLevelDownStopsAtZero", kSlicerPage, 0, 1, 7, &s.slicerPRMModGateLevel, 0.005f, 1, kDown, 0.0f},
};
INSTANTIATE_TEST_SUITE_P(SlicerPage, FloatEdit, ::testing::ValuesIn(kSlicerLevelEdits), CaseName());

// Up and Down each set a fixed state and do not toggle, so the cases that start in the target
// state must come out unchanged.
const EditCase<bool> kSlicerModeEdits[] = {
    {"UpSetsTriggeredMode", kSlicerPage, 0, 0, 10, &s.slicerTrigMode, false, 1, kUp, true},
    {"UpInTriggeredModeStays", kSlicerPage, 0, 0, 10, &s.slicerTrigMode, true, 1, kUp, true},
    {"DownSetsFreeRunningMode", kSlicerPage, 0, 0, 10, &s.slicerTrigMode, true, 1, kDown, false},
    {"DownInFreeRunningModeStays", kSlicerPage, 0, 0, 10, &s.slicerTrigMode, false, 1, kDown, false},
};
INSTANTIATE_TEST_SUITE_P(SlicerPage, FlagEdit, ::testing::ValuesIn(kSlicerModeEdits), CaseName());

// The record maximum is shown divided by 1000 without rounding, so 479999 reads 479 and 999 reads
// 0. The repeat count is cut after its fourth digit instead, so 12345 reads 1234. Column 10 of the
// first row is T in triggered mode and a dash otherwise.
const DisplayCase kSlicerDisplay[] = {
    {"TheRecordingSideInRow0", kSlicerPage, 0, [] {}, 0, 0, "24  -- 50 -     "},
    {"ThePlaybackSideInRow1", kSlicerPage, 0, [] {}, 1, 0, "20  -- 50       "},
    {"TriggeredModeIsT", kSlicerPage, 0, [] { s.slicerTrigMode = true; }, 0, 10, "T"},
    {"TheRecordMaxInThousands", kSlicerPage, 0, [] { s.slicer_record_samples_max = 479999; }, 0, 0, "479"},
    {"ARecordMaxBelowAThousandShowsZero", kSlicerPage, 0, [] { s.slicer_record_samples_max = 999; }, 0, 0,
     "0  "},
    {"TheRepeatCountIsCutToFourColumns", kSlicerPage, 0, [] { s.slicer_playback_rep_max = 12345; }, 1, 0,
     "1234"},
    {"TheRecordSourceByName", kSlicerPage, 0, [] { s.slicerRSMMod = 15; }, 0, 4, "T0"},
    {"ThePlaySourceByName", kSlicerPage, 0, [] { s.slicerPRMMod = 17; }, 1, 4, "T2"},
};
INSTANTIATE_TEST_SUITE_P(SlicerPage, Display, ::testing::ValuesIn(kSlicerDisplay), CaseName());
}  // namespace
