// The modulation pages (LFO, control input, outputs, stepped modulator, its sequence,
// the gate length, envelope generator): each item's step, limits and arithmetic on the
// instance the page was opened for, and what each page shows where.
#include <gtest/gtest.h>

#include "main.h"
#include "support_ui.h"
#include "ui.h"

using namespace ui_test;

namespace
{
using ui_test::operator<<;

// Checks the modulation pages mostly through tables of edits and of display texts, run by three
// shared test bodies and instantiated page by page. The reference s is a short name for the global
// settings; table rows take addresses of its fields, so an edit is observed in the same object the
// UI changes. The stepped-modulator sequence has its own fixture and tests, because its state also
// includes the step held in uiSubRowOffset. Many cases use an instance other than 0, so code that
// ignored the instance would fail.
HuxFXSettings& s = fxSettings;

using FloatEdit = FrontPanelWith<EditCase<float>>;
using ByteEdit  = FrontPanelWith<EditCase<uint8_t>>;
using Display   = FrontPanelWith<DisplayCase>;

// A row reads: page, instance, item row and column, the field watched, its start value, the
// multiplier, the button and the expected value.
TEST_P(FloatEdit, GivesTheExpectedValue)
{
    RunEdit(GetParam());
}
TEST_P(ByteEdit, GivesTheExpectedValue)
{
    RunEdit(GetParam());
}
// A row reads: page, instance, a function that changes settings first, display row and column, and
// the expected text. A short text such as "SQP" covers only the start of what the row shows.
TEST_P(Display, ShowsTheExpectedText)
{
    RunDisplay(GetParam());
}

// ---- LFO page, on LFO 1.

const EditCase<uint8_t> kLfoWaveEdits[] = {
    {"WaveformUpAt7Stays", kLfoPage, 1, 0, 0, &s.lfoWaveform[1], 7, 1, kUp, 7},
    {"WaveformDownFrom7Gives6", kLfoPage, 1, 0, 0, &s.lfoWaveform[1], 7, 1, kDown, 6},
    {"WaveformUpIgnoresTheMultiplier", kLfoPage, 1, 0, 0, &s.lfoWaveform[1], 3, 10, kUp, 4},
    {"WaveformDownAtZeroStays", kLfoPage, 1, 0, 0, &s.lfoWaveform[1], 0, 1, kDown, 0},
};
// Waveforms move one at a time whatever the multiplier: 3 with multiplier 10 gives 4, not the
// limit 7. The prefix must be unique only within one suite, so LfoPage can be used again for
// FloatEdit and Display.
INSTANTIATE_TEST_SUITE_P(LfoPage, ByteEdit, ::testing::ValuesIn(kLfoWaveEdits), CaseName());

// Rate steps by 0.1 and amplitude and offset by 0.01, each times the multiplier, and then the
// limit applies: 2399.95 plus 0.1 passes 2400 and becomes 2400. Results are written as sums such
// as 10.0f + 0.1f so that they carry the rounding of that addition. The last row edits LFO 1 but
// watches LFO 0, so its expected value equals its start.
const EditCase<float> kLfoEdits[] = {
    {"RateUpByATenth", kLfoPage, 1, 0, 4, &s.lfoFreq[1], 10.0f, 1, kUp, 10.0f + 0.1f},
    {"RateUpStopsAtATenthOfNyquist", kLfoPage, 1, 0, 4, &s.lfoFreq[1], 2399.95f, 1, kUp, 2400.0f},
    {"RateUpStepsByTheMultiplier", kLfoPage, 1, 0, 4, &s.lfoFreq[1], 10.0f, 100, kUp, 10.0f + 0.1f * 100.0f},
    {"RateDownStopsAtZero", kLfoPage, 1, 0, 4, &s.lfoFreq[1], 0.05f, 1, kDown, 0.0f},
    {"AmplitudeUpFrom9_985StopsAt9_99", kLfoPage, 1, 0, 10, &s.lfoAmp[1], 9.985f, 1, kUp, 9.99f},
    {"AmplitudeDownStepsByTheMultiplier", kLfoPage, 1, 0, 10, &s.lfoAmp[1], 1.0f, 10, kDown,
     1.0f - 0.01f * 10.0f},
    {"OffsetUpStopsAt0_99", kLfoPage, 1, 0, 14, &s.lfoOffset[1], 0.98f, 10, kUp, 0.99f},
    {"OffsetDown", kLfoPage, 1, 0, 14, &s.lfoOffset[1], 0.5f, 1, kDown, 0.5f - 0.01f},
    {"TheOtherLfosAreLeftAlone", kLfoPage, 1, 0, 14, &s.lfoOffset[0], 0.5f, 1, kDown, 0.5f},
};
INSTANTIATE_TEST_SUITE_P(LfoPage, FloatEdit, ::testing::ValuesIn(kLfoEdits), CaseName());

const DisplayCase kLfoDisplay[] = {
    {"WaveformRateAmplitudeAndOffsetInRow0", kLfoPage, 2, [] {}, 0, 0, "SIN 100   100 50"},
    {"RowOneIsBlank", kLfoPage, 2, [] {}, 1, 0, "                "},
    {"Waveform7IsSQP", kLfoPage, 2, [] { s.lfoWaveform[2] = 7; }, 0, 0, "SQP"},
    {"Waveform6IsSAP", kLfoPage, 2, [] { s.lfoWaveform[2] = 6; }, 0, 0, "SAP"},
    {"AWaveformWithoutANameShowsQuestionMarks", kLfoPage, 2, [] { s.lfoWaveform[2] = 9; }, 0, 0, "?? "},
    {"TheRateLimitShowsFiveDigits", kLfoPage, 2, [] { s.lfoFreq[2] = 2400.0f; }, 0, 4, "24000"},
    {"ThePageShowsItsOwnLfo", kLfoPage, 2,
     [] {
         // The two LFOs get different amplitudes, so a page drawn from LFO 0 would show 900
         // instead of 250.
         s.lfoAmp[2] = 2.5f;
         s.lfoAmp[0] = 9.0f;
     },
     0, 10, "250"},
};
INSTANTIATE_TEST_SUITE_P(LfoPage, Display, ::testing::ValuesIn(kLfoDisplay), CaseName());

// ---- Control input page, on input 3 ("G1").

const EditCase<float> kCvEdits[] = {
    {"ScaleUpFrom9_985StopsAt9_99", kCvPage, 3, 0, 0, &s.cvAmp[3], 9.985f, 1, kUp, 9.99f},
    {"ScaleDown", kCvPage, 3, 0, 0, &s.cvAmp[3], 1.0f, 1, kDown, 1.0f - 0.01f},
    {"ScaleDownStopsAtZero", kCvPage, 3, 0, 0, &s.cvAmp[3], 0.005f, 1, kDown, 0.0f},
    {"OffsetDownWithMultiplier10StopsAtMinus0_99", kCvPage, 3, 0, 4, &s.cvOffset[3], -0.95f, 10, kDown,
     -0.99f},
    {"OffsetDownFromMinus0_95", kCvPage, 3, 0, 4, &s.cvOffset[3], -0.95f, 1, kDown, -0.95f - 0.01f},
    {"OffsetDownAtTheLimitStays", kCvPage, 3, 0, 4, &s.cvOffset[3], -0.99f, 1, kDown, -0.99f},
    {"OffsetUpStopsAt0_99", kCvPage, 3, 0, 4, &s.cvOffset[3], 0.98f, 10, kUp, 0.99f},
};
// The offset here may go negative, down to -0.99. Multiplier 10 makes the step 0.1, so -0.95 would
// reach -1.05 and stops at -0.99, while a single step gives -0.96.
INSTANTIATE_TEST_SUITE_P(CvInputPage, FloatEdit, ::testing::ValuesIn(kCvEdits), CaseName());

const DisplayCase kCvDisplay[] = {
    {"ScaleAndOffsetInRow0", kCvPage, 3, [] {}, 0, 0, "100 0           "},
    {"RowOneIsBlank", kCvPage, 3, [] {}, 1, 0, "                "},
    {"ANegativeOffsetKeepsItsSign", kCvPage, 3, [] { s.cvOffset[3] = -0.99f; }, 0, 4, "-99"},
    {"ThePageShowsItsOwnInput", kCvPage, 3,
     [] {
         // The neighbouring input gets another scale, so reading the wrong index would show 300.
         s.cvAmp[3] = 2.0f;
         s.cvAmp[2] = 3.0f;
     },
     0, 0, "200"},
};
INSTANTIATE_TEST_SUITE_P(CvInputPage, Display, ::testing::ValuesIn(kCvDisplay), CaseName());

// ---- Outputs page.

const EditCase<float> kOutputsEdits[] = {
    {"Gate0LevelUp", kOutputsPage, 0, 1, 8, &s.outGate0Level, 0.0f, 1, kUp, 0.01f},
    {"Gate0LevelUpStopsAt0_99", kOutputsPage, 0, 1, 8, &s.outGate0Level, 0.98f, 10, kUp, 0.99f},
    {"Gate1LevelDownStopsAtZero", kOutputsPage, 0, 1, 12, &s.outGate1Level, 0.005f, 1, kDown, 0.0f},
};
INSTANTIATE_TEST_SUITE_P(OutputsPage, FloatEdit, ::testing::ValuesIn(kOutputsEdits), CaseName());

// Each source takes four columns, in the order CV 0, CV 1, gate 0, gate 1. The two levels stand in
// row 1 under their own gates, at columns 8 and 12.
const DisplayCase kOutputsDisplay[] = {
    {"FourSourcesInRow0", kOutputsPage, 0, [] {}, 0, 0, "--  --  --  --  "},
    {"TwoGateLevelsInRow1", kOutputsPage, 0, [] {}, 1, 0, "        0   0   "},
    {"EachSourceByName", kOutputsPage, 0,
     [] {
         // Four different sources are used, so that two swapped columns would show.
         s.outCV0Mod   = 10;
         s.outCV1Mod   = 1;
         s.outGate0Mod = 15;
         s.outGate1Mod = 20;
     },
     0, 0, "MP  L0  T0  E1  "},
    {"GateLevelsTimes100", kOutputsPage, 0,
     [] {
         s.outGate0Level = 0.5f;
         s.outGate1Level = 0.99f;
     },
     1, 8, "50  99 "},
};
INSTANTIATE_TEST_SUITE_P(OutputsPage, Display, ::testing::ValuesIn(kOutputsDisplay), CaseName());

// ---- Stepped modulator page, on modulator 2.

const EditCase<uint8_t> kSmTypeEdits[] = {
    {"TypeUpAtSeqStays", kSmPage, 2, 0, 0, &s.smType[2], 4, 1, kUp, 4},
    {"TypeUpIsTheNextOne", kSmPage, 2, 0, 0, &s.smType[2], 3, 100, kUp, 4},
    {"TypeDownAtNoiseStays", kSmPage, 2, 0, 0, &s.smType[2], 0, 1, kDown, 0},
    {"TypeDownIsThePreviousOne", kSmPage, 2, 0, 0, &s.smType[2], 1, 1, kDown, 0},
    {"ATypeWithoutANameUpStays", kSmPage, 2, 0, 0, &s.smType[2], 7, 1, kUp, 7},
};
// Types run from 0 to 4. A number beyond that, such as 7, is left alone by Up and not pulled back
// to 4.
INSTANTIATE_TEST_SUITE_P(SmPage, ByteEdit, ::testing::ValuesIn(kSmTypeEdits), CaseName());

// The limits differ between items: the offset stops at 0.99, but the sync level may reach 1.0, so
// 0.995 plus 0.01 ends at 1.0.
const EditCase<float> kSmEdits[] = {
    {"RateUpFrom2390WithMultiplier100StopsAt2400", kSmPage, 2, 0, 4, &s.smFreq[2], 2390.0f, 100, kUp,
     2400.0f},
    {"RateUpByATenth", kSmPage, 2, 0, 4, &s.smFreq[2], 100.0f, 1, kUp, 100.0f + 0.1f},
    {"RateDownStopsAtZero", kSmPage, 2, 0, 4, &s.smFreq[2], 0.05f, 1, kDown, 0.0f},
    {"AmplitudeUpFrom9_985StopsAt9_99", kSmPage, 2, 0, 10, &s.smAmp[2], 9.985f, 1, kUp, 9.99f},
    {"AmplitudeDown", kSmPage, 2, 0, 10, &s.smAmp[2], 1.0f, 1, kDown, 1.0f - 0.01f},
    {"OffsetUpStopsAt0_99", kSmPage, 2, 0, 14, &s.smOffset[2], 0.98f, 10, kUp, 0.99f},
    {"SyncLevelUpStopsAt1", kSmPage, 2, 1, 6, &s.smSyncLevel[2], 0.995f, 1, kUp, 1.0f},
    {"SyncLevelDown", kSmPage, 2, 1, 6, &s.smSyncLevel[2], 0.5f, 1, kDown, 0.5f - 0.01f},
    {"TheOtherModulatorsAreLeftAlone", kSmPage, 2, 0, 10, &s.smAmp[1], 1.0f, 1, kDown, 1.0f},
};
INSTANTIATE_TEST_SUITE_P(SmPage, FloatEdit, ::testing::ValuesIn(kSmEdits), CaseName());

// In row 1 the source takes columns 4 and 5 and its level starts at column 6 with no gap. "S1100"
// is therefore source S1 followed by level 100, and "--50" is no source name followed by 50.
const DisplayCase kSmDisplay[] = {
    {"TypeRateAmplitudeAndOffsetInRow0", kSmPage, 2, [] {}, 0, 0, "NOI 1000  100 0 "},
    {"SyncSourceRunsIntoItsLevelInRow1", kSmPage, 2, [] {}, 1, 0, "    --50        "},
    {"TheRateLimitShowsAs24000", kSmPage, 2, [] { s.smFreq[2] = 2400.0f; }, 0, 4, "24000"},
    {"SeqByName", kSmPage, 2, [] { s.smType[2] = 4; }, 0, 0, "SEQ"},
    {"ATypeWithoutANameShowsQuestionMarks", kSmPage, 2, [] { s.smType[2] = 5; }, 0, 0, "?? "},
    {"TheSyncSourceByName", kSmPage, 2,
     [] {
         s.smSyncMod[2]   = 13;
         s.smSyncLevel[2] = 1.0f;
     },
     1, 4, "S1100"},
};
INSTANTIATE_TEST_SUITE_P(SmPage, Display, ::testing::ValuesIn(kSmDisplay), CaseName());

// ---- Gate length page.

const EditCase<float> kGateLenEdits[] = {
    {"DownFrom0_05WithMultiplier10StopsAtZero", kSmGateLenPage, 0, 0, 0, &s.smGateLen, 0.05f, 10, kDown,
     0.0f},
    {"UpStopsAt0_99", kSmGateLenPage, 0, 0, 0, &s.smGateLen, 0.98f, 10, kUp, 0.99f},
};
INSTANTIATE_TEST_SUITE_P(SmGateLengthPage, FloatEdit, ::testing::ValuesIn(kGateLenEdits), CaseName());

const DisplayCase kGateLenDisplay[] = {
    {"TheLengthTimes100", kSmGateLenPage, 0, [] {}, 0, 0, "50              "},
    {"RowOneIsBlank", kSmGateLenPage, 0, [] {}, 1, 0, "                "},
};
INSTANTIATE_TEST_SUITE_P(SmGateLengthPage, Display, ::testing::ValuesIn(kGateLenDisplay), CaseName());

// ---- Envelope generator page, on generator 1.

const EditCase<float> kEgEdits[] = {
    {"AttackUpFrom8_995StopsAt9", kEgPage, 1, 0, 0, &s.egAttack[1], 8.995f, 1, kUp, 9.0f},
    {"DecayDownStopsAtZero", kEgPage, 1, 0, 3, &s.egDecay[1], 0.01f, 1, kDown, 0.0f},
    {"SustainUpStopsAt0_99", kEgPage, 1, 0, 6, &s.egSustain[1], 0.98f, 10, kUp, 0.99f},
    {"ReleaseUpFrom9_985StopsAt9_99", kEgPage, 1, 0, 9, &s.egRelease[1], 9.985f, 1, kUp, 9.99f},
    {"ReleaseUpStepsByTheMultiplier", kEgPage, 1, 0, 9, &s.egRelease[1], 0.1f, 100, kUp,
     0.1f + 0.01f * 100.0f},
    {"GateLevelDownStopsAtZero", kEgPage, 1, 1, 0, &s.egGateLevel[1], 0.005f, 1, kDown, 0.0f},
    {"TheOtherGeneratorIsLeftAlone", kEgPage, 1, 0, 6, &s.egSustain[0], 1.0f, 1, kDown, 1.0f},
};
// The limits are not the same for all items: attack stops at 9.0, release at 9.99 and sustain at
// 0.99.
INSTANTIATE_TEST_SUITE_P(EgPage, FloatEdit, ::testing::ValuesIn(kEgEdits), CaseName());

// The four items start at columns 0, 3, 6 and 9 and are shown times 100, so "1  1  10010" reads as
// 1, 1, 100 and 10.
const DisplayCase kEgDisplay[] = {
    {"FourTimesInRow0", kEgPage, 1, [] {}, 0, 0, "1  1  10010     "},
    {"GateLevelAndSourceInRow1", kEgPage, 1, [] {}, 1, 0, "50 --           "},
    {"WideValuesRunTogether", kEgPage, 1,
     [] {
         // These give 900, 1, 99 and 999. The three digits of the attack fill its field, so the 1
         // of the decay follows directly.
         s.egAttack[1]  = 9.0f;
         s.egDecay[1]   = 0.01f;
         s.egSustain[1] = 0.99f;
         s.egRelease[1] = 9.99f;
     },
     0, 0, "9001  99 999    "},
    {"TheGateSourceByName", kEgPage, 1, [] { s.egGateMod[1] = 18; }, 1, 3, "AU"},
};
INSTANTIATE_TEST_SUITE_P(EgPage, Display, ::testing::ValuesIn(kEgDisplay), CaseName());

// ---- Stepped-modulator sequence page, on modulator 1.

class SmSequencePage : public FrontPanel
{
  protected:
    // The sequence page on `aStep` of modulator 1 with the item at column aCol selected.
    void ShowStep(uint8_t aStep, uint8_t aCol = 0)
    {
        ShowPage(kSmSeqPage, 1, 0, aCol);
        // The step is not an argument of ShowPage, so it is written afterwards, and Redraw brings
        // the display in line with it.
        ui.uiSubRowOffset = aStep;
        Redraw();
    }
};

TEST_F(SmSequencePage, SelectOnTheTypeItemOpensTheSequenceAtStep0)
{
    ShowPage(kSmPage, 1);
    // A leftover step shows that opening the sequence sets the step back to 0.
    ui.uiSubRowOffset = 9;
    Press(kSelect);
    EXPECT_EQ(ui.uiMode, kSmSeqPage);
    EXPECT_EQ(ui.uiSubRow, 0);
    EXPECT_EQ(ui.uiSubCol, 0);
    EXPECT_EQ(ui.uiSubRowOffset, 0);
    EXPECT_EQ(ui.uiSM, 1);
}

TEST_F(SmSequencePage, RowZeroShowsStepNoteValueAndTheLastStepMarker)
{
    // Length 3 makes step 2 the last one, since steps count from 0. The marker in column 13
    // therefore shows on step 2 and is absent on step 12.
    s.smSeqLen[1] = 3;
    ShowStep(2);
    EXPECT_EQ(Row(0), "2  36  908   *  ");
    EXPECT_EQ(Row(1), "                ");
    EXPECT_EQ(CursorCol(), 0);
    ShowStep(12);
    EXPECT_EQ(Row(0), "12 36  908      ");
}

struct CursorCase
{
    const char* name;
    uint8_t     step, button, expected;
};

// Up lowers the step number here, the reverse of what it does to a value, and both ends stop
// without wrapping.
const CursorCase kCursorCases[] = {
    {"UpGoesToThePreviousStep", 3, kUp, 2},        {"UpAtStep0Stays", 0, kUp, 0},
    {"DownGoesToTheNextStep", 3, kDown, 4},        {"UpFromStep1GoesToStep0", 1, kUp, 0},
    {"DownFromStep14GoesToStep15", 14, kDown, 15}, {"DownAtStep15Stays", 15, kDown, 15},
};

class SmSequenceCursor : public FrontPanelWith<CursorCase>
{};

TEST_P(SmSequenceCursor, MovesWithinTheSixteenSteps)
{
    const CursorCase& c = GetParam();
    ShowPage(kSmSeqPage, 1);
    ui.uiSubRowOffset = c.step;
    ui.buttonMult     = 10;
    Press(c.button);
    EXPECT_EQ(ui.uiSubRowOffset, c.expected);
    // The step field is two characters wide, so a step below 10 needs a trailing space.
    EXPECT_EQ(Field(0, 0, 2), std::to_string(c.expected).append(c.expected < 10 ? " " : ""));
}

INSTANTIATE_TEST_SUITE_P(SmSequencePage, SmSequenceCursor, ::testing::ValuesIn(kCursorCases), CaseName());

TEST_F(SmSequencePage, SelectOnAStepSetsTheLengthAndMovesTheMarker)
{
    ShowStep(5);
    Press(kSelect);
    // The length is the step number plus one, so Select on step 5 stores 6.
    EXPECT_EQ(s.smSeqLen[1], 6);
    EXPECT_EQ(s.smSeqLen[0], 1) << "only the page's modulator";
    EXPECT_EQ(Field(0, 13, 1), "*");
    // This goes to step 4, which is no longer the last one, and the Down below returns to step 5.
    Press(kUp);
    EXPECT_EQ(Field(0, 13, 1), " ") << "the marker shows only on the last step";
    Press(kDown);
    EXPECT_EQ(Field(0, 13, 1), "*");
}

struct NoteCase
{
    const char* name;
    uint8_t     note;
    uint32_t    mult;
    uint8_t     button;
    uint8_t     expected;
    bool        value_follows;  // false: the value keeps its marker
};

// Notes stay within 0 to 127, and the limits must hold before the result is narrowed to a byte: 5
// minus 10 must not wrap to a large unsigned number, and the low byte of 1000000000 is 0, which
// would leave the note at 0 instead of 127. A press that cannot change the note must not touch the
// value either.
const NoteCase kNoteCases[] = {
    {"DownByMoreThanTheNoteGivesZero", 5, 10, kDown, 0, true},
    {"UpPast127StopsAt127", 120, 10, kUp, 127, true},
    {"UpFrom126Gives127", 126, 1, kUp, 127, true},
    {"UpAt127ChangesNothing", 127, 1, kUp, 127, false},
    {"DownAtZeroChangesNothing", 0, 1, kDown, 0, false},
    {"UpByOne", 60, 1, kUp, 61, true},
    {"DownByTheMultiplier", 60, 10, kDown, 50, true},
    {"DownByExactlyTheNoteGivesZero", 10, 10, kDown, 0, true},
    {"UpWithTheLargestMultiplierStopsAt127", 0, 1000000000, kUp, 127, true},
};

class SmSequenceNote : public FrontPanelWith<NoteCase>
{};

TEST_P(SmSequenceNote, StepsTheNoteAndSetsTheValueFromIt)
{
    const NoteCase& c = GetParam();
    ShowPage(kSmSeqPage, 1, 0, 3);
    ui.uiSubRowOffset = 4;
    s.smSeqMidi[1][4] = c.note;
    // This is the marker: it survives when the note stays the same and is replaced by mtoval of
    // the new note otherwise.
    s.smSeqVal[1][4]  = 3.0f;
    PressWithMult(c.button, c.mult);
    EXPECT_EQ(s.smSeqMidi[1][4], c.expected);
    EXPECT_EQ(s.smSeqVal[1][4], c.value_follows ? mtoval(c.expected) : 3.0f);
    EXPECT_EQ(s.smSeqMidi[1][3], 36) << "only the selected step";
    EXPECT_EQ(s.smSeqMidi[0][4], 36) << "only the page's modulator";
    // The note field is three characters wide, so shorter numbers are filled up with spaces.
    EXPECT_EQ(Field(0, 3, 3), std::to_string(c.expected).append(3 - std::to_string(c.expected).size(), ' '));
}

INSTANTIATE_TEST_SUITE_P(SmSequencePage, SmSequenceNote, ::testing::ValuesIn(kNoteCases), CaseName());

TEST_F(SmSequencePage, SelectOnTheNoteResetsItTo36)
{
    ShowStep(7, 3);
    // Note and value are both moved off their defaults, so the reset has to write both of them.
    s.smSeqMidi[1][7] = 90;
    s.smSeqVal[1][7]  = 0.1f;
    Press(kSelect);
    EXPECT_EQ(s.smSeqMidi[1][7], 36);
    EXPECT_EQ(s.smSeqVal[1][7], mtoval(36));
}

// The value steps by 0.001 times the multiplier between 0 and 4: 3.999 plus 0.01 passes 4 and
// becomes 4. The rows carry no step number and watch step 0, so they rely on the step cursor being
// there.
const EditCase<float> kSeqValueEdits[] = {
    {"ValueUpByAThousandth", kSmSeqPage, 1, 0, 7, &s.smSeqVal[1][0], 0.5f, 1, kUp, 0.5f + 0.001f},
    {"ValueUpStopsAt4", kSmSeqPage, 1, 0, 7, &s.smSeqVal[1][0], 3.999f, 10, kUp, 4.0f},
    {"ValueDownStopsAtZero", kSmSeqPage, 1, 0, 7, &s.smSeqVal[1][0], 0.0005f, 1, kDown, 0.0f},
    {"ValueDownStepsByTheMultiplier", kSmSeqPage, 1, 0, 7, &s.smSeqVal[1][0], 1.0f, 100, kDown,
     1.0f - 0.001f * 100.0f},
};
INSTANTIATE_TEST_SUITE_P(SmSequencePage, FloatEdit, ::testing::ValuesIn(kSeqValueEdits), CaseName());

// The link runs one way: a note edit sets the value, but a value edit leaves the note at 36. The
// default value equals mtoval(36), shown times 1000 as 908, so one Up shows 909.
TEST_F(SmSequencePage, EditingTheValueLeavesTheNoteAndSelectSetsAHalf)
{
    ShowStep(0, 7);
    Press(kUp);
    EXPECT_EQ(s.smSeqMidi[1][0], 36);
    EXPECT_EQ(s.smSeqVal[1][0], mtoval(36) + 0.001f);
    EXPECT_EQ(Field(0, 7, 5), "909  ");
    Press(kSelect);
    EXPECT_EQ(s.smSeqVal[1][0], 0.5f);
    EXPECT_EQ(Field(0, 7, 5), "500  ");
}

TEST_F(SmSequencePage, LeftLeavesOnlyFromStep0)
{
    ShowPage(kSmPage, 1, 0, 0);
    Press(kSelect);
    for(int step = 0; step < 4; step++)
        Press(kDown);
    // An ASSERT is used because the checks that follow mean nothing unless the cursor is on step
    // 4.
    ASSERT_EQ(ui.uiSubRowOffset, 4);
    Press(kLeft);
    EXPECT_EQ(ui.uiMode, kSmSeqPage) << "nothing happens away from step 0";
    EXPECT_EQ(ui.uiSubRowOffset, 4);
    for(int step = 0; step < 4; step++)
        Press(kUp);
    // Back on step 0, the same button now leaves, returning to the type item from which the
    // sequence was opened.
    Press(kLeft);
    EXPECT_EQ(ui.uiMode, kSmPage);
    EXPECT_EQ(ui.uiSubRow, 0);
    EXPECT_EQ(ui.uiSubCol, 0);
    EXPECT_EQ(Row(0).substr(0, 3), "NOI");
}

// The items start at columns 0, 3 and 7. Left is ignored away from step 0 only when the first item
// is selected; from column 7 it still goes to 3 and then to 0.
TEST_F(SmSequencePage, AwayFromStep0LeftStillMovesBetweenTheItems)
{
    ShowStep(4, 7);
    Press(kLeft);
    EXPECT_EQ(ui.uiSubCol, 3);
    Press(kLeft);
    EXPECT_EQ(ui.uiSubCol, 0);
    EXPECT_EQ(CursorCol(), 0);
    EXPECT_EQ(ui.uiMode, kSmSeqPage);
    EXPECT_EQ(ui.uiSubRowOffset, 4) << "moving keeps the step";
}

// Steps end at 15, so an index of 200 must be brought into range both when drawing and when
// editing.
TEST_F(SmSequencePage, AStrayStepCursorIsReadAsTheLastStep)
{
    s.smSeqMidi[1][15] = 77;
    ShowStep(200);
    EXPECT_EQ(Field(0, 0, 5), "15 77");
    // The text check above covers drawing; selecting the note and pressing Up covers the edit,
    // which must change step 15 from 77 to 78.
    ui.uiSubCol = 3;
    Press(kUp);
    EXPECT_EQ(s.smSeqMidi[1][15], 78);
}
}  // namespace
