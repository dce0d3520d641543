// The main page: the grid of one-letter cells, the input routing cell, the stage
// switches and the page each cell opens.
#include <gtest/gtest.h>
#include <string.h>

#include "main.h"
#include "support_ui.h"
#include "ui.h"

using namespace ui_test;

namespace
{
using ui_test::operator<<;

// Drives the main page through button presses and checks the UI fields, the settings, the display
// text and the cursor that result. Most tests take a table row: its first values set the start
// state, one press acts on it, and the remaining values are the expected outcome. SelectCell
// writes the cell straight into the UI object without drawing, so display checks depend on the
// Press that follows it. Row 0 has cells in columns 0 to 15 and row 1 in columns 0 to 9, which
// fixes where moves change row and which cells count as impossible.
void SelectCell(OscUI& aUi, uint8_t aRow, uint8_t aCol)
{
    aUi.uiMainRow = aRow;
    aUi.uiMainCol = aCol;
}

struct MoveCase
{
    const char* name;
    uint8_t     row, col, button, to_row, to_col;
};

// Right runs in a closed loop over both rows, 0,15 to 1,0 and 1,9 back to 0,0, but Left stops at
// 0,0 instead of going round to 1,9. Up on row 1 keeps the cell because there it works the stage
// switch.
const MoveCase kMoveCases[] = {
    {"RightGoesToTheNextColumn", 0, 4, kRight, 0, 5},
    {"RightOnTheLastCellOfRow0GoesToRow1", 0, 15, kRight, 1, 0},
    {"RightOnTheLastCellOfRow1GoesToRow0Column0", 1, 9, kRight, 0, 0},
    {"RightInRow1GoesToTheNextColumn", 1, 3, kRight, 1, 4},
    {"LeftGoesToThePreviousColumn", 0, 9, kLeft, 0, 8},
    {"LeftOnRow0Column0Stays", 0, 0, kLeft, 0, 0},
    {"LeftOnRow1Column0GoesToRow0Column15", 1, 0, kLeft, 0, 15},
    {"LeftInRow1GoesToThePreviousColumn", 1, 9, kLeft, 1, 8},
    {"DownOnTheSystemCellGoesToRow1Column0", 0, 1, kDown, 1, 0},
    {"DownOnAnotherRow0CellStays", 0, 5, kDown, 0, 5},
    {"UpOnARow0CellStays", 0, 1, kUp, 0, 1},
    {"UpOnRow1Stays", 1, 2, kUp, 1, 2},
};

class MainPageMoves : public FrontPanelWith<MoveCase>
{};

TEST_P(MainPageMoves, SelectTheExpectedCell)
{
    const MoveCase& c = GetParam();
    SelectCell(ui, c.row, c.col);
    Press(c.button);
    EXPECT_EQ(ui.uiMainRow, c.to_row);
    EXPECT_EQ(ui.uiMainCol, c.to_col);
    // The cursor is checked apart from the fields: a move that changed the fields but did not
    // redraw would pass the two checks above and fail here.
    EXPECT_EQ(CursorRow(), c.to_row) << "the display cursor marks the cell";
    EXPECT_EQ(CursorCol(), c.to_col);
    EXPECT_EQ(ui.uiMode, kMainPage);
}

INSTANTIATE_TEST_SUITE_P(Cells, MainPageMoves, ::testing::ValuesIn(kMoveCases), CaseName());

struct RoutingCase
{
    const char* name;
    uint8_t     start, button, expected;
    char        letter;
};

// Routings 0 to 3 form a ring, so Up from 3 gives 0 and Down from 0 gives 3. Values outside it
// must stay as they are: 4 is the first such value, and a plain modulo step would turn it into 1.
const RoutingCase kRoutingCases[] = {
    {"UpFromStereoIsLeft", 0, kUp, 1, 'L'},
    {"UpFromLeftIsRight", 1, kUp, 2, 'R'},
    {"UpFromRightIsDirect", 2, kUp, 3, 'M'},
    {"UpFromDirectWrapsToStereo", 3, kUp, 0, 'S'},
    {"DownFromStereoWrapsToDirect", 0, kDown, 3, 'M'},
    {"DownFromDirectIsRight", 3, kDown, 2, 'R'},
    {"DownFromRightIsLeft", 2, kDown, 1, 'L'},
    {"DownFromLeftIsStereo", 1, kDown, 0, 'S'},
    {"UpLeavesAnUnknownRoutingAndShowsASpace", 7, kUp, 7, ' '},
    {"DownLeavesAnUnknownRoutingAndShowsASpace", 7, kDown, 7, ' '},
    {"RoutingFourIsAlsoUnknown", 4, kUp, 4, ' '},
};

class InputRoutingCell : public FrontPanelWith<RoutingCase>
{};

// No cell is selected here, so the press reaches the routing only because the fixture starts on
// cell 0,0.
TEST_P(InputRoutingCell, StepsTheRoutingAndShowsItsLetter)
{
    const RoutingCase& c    = GetParam();
    fxSettings.inputChannel = c.start;
    Press(c.button);
    EXPECT_EQ(fxSettings.inputChannel, c.expected);
    EXPECT_EQ(Row(0)[0], c.letter);
    EXPECT_EQ(Row(0).substr(1), "UEESSSLLLCCGGPP");
}

INSTANTIATE_TEST_SUITE_P(Routings, InputRoutingCell, ::testing::ValuesIn(kRoutingCases), CaseName());

struct StageCase
{
    const char* name;
    uint8_t     col;
    // A pointer to member lets one test body set and read a different switch for each row of the
    // table.
    bool HuxFXSettings::*stage;
    char                 letter;
};

// The letters are not unique, since O stands in columns 0 and 3, so the test looks a letter up by
// column and never searches for it.
const StageCase kStageCases[] = {
    {"Oscillators", 0, &HuxFXSettings::oscOn, 'O'},
    {"Slicer", 1, &HuxFXSettings::slicerOn, 'S'},
    {"Decimator", 2, &HuxFXSettings::decimatorOn, 'D'},
    {"Overdrive", 3, &HuxFXSettings::overdriveOn, 'O'},
    {"Filter", 4, &HuxFXSettings::filterOn, 'F'},
    {"AmplitudeEnvelope", 5, &HuxFXSettings::adsrOn, 'A'},
    {"Pan", 6, &HuxFXSettings::panOn, 'P'},
    {"Delay", 7, &HuxFXSettings::delayOn, 'Y'},
    {"Chorus", 8, &HuxFXSettings::chorusOn, 'C'},
    {"Reverb", 9, &HuxFXSettings::reverbOn, 'R'},
};

class StageSwitch : public FrontPanelWith<StageCase>
{};

TEST_P(StageSwitch, UpSwitchesItOnAndDownOffWithItsLetterShown)
{
    const StageCase& c = GetParam();
    SelectCell(ui, 1, c.col);
    // The stage is forced off first, so that the first Up has a change to make whatever the
    // default is.
    fxSettings.*c.stage = false;
    Press(kUp);
    EXPECT_TRUE(fxSettings.*c.stage);
    EXPECT_EQ(Row(1)[c.col], c.letter);
    Press(kUp);
    EXPECT_TRUE(fxSettings.*c.stage) << "Up on a stage that is on changes nothing";
    EXPECT_EQ(Row(1)[c.col], c.letter);
    Press(kDown);
    EXPECT_FALSE(fxSettings.*c.stage);
    EXPECT_EQ(Row(1)[c.col], '-');
    // Row 1 has only ten stages, so columns 10 to 15 must stay blank.
    EXPECT_EQ(Row(1).substr(10), "      ");
}

INSTANTIATE_TEST_SUITE_P(Stages, StageSwitch, ::testing::ValuesIn(kStageCases), CaseName());

struct OpenCase
{
    const char* name;
    uint8_t     row, col, page;
    uint8_t OscUI::*instance;  // nullptr where the page has none
    uint8_t         value;
};

// The instance is the column minus the first column of its group: column 12 is in the control
// input group that starts at 10, so uiCV becomes 2.
const OpenCase kOpenCases[] = {
    {"RoutingCellOpensTheLevels", 0, 0, kLevelsPage, nullptr, 0},
    {"SystemCellOpensTheSystemPage", 0, 1, kSystemPage, nullptr, 0},
    {"Column2OpensEnvelopeGenerator0", 0, 2, kEgPage, &OscUI::uiEG, 0},
    {"Column3OpensEnvelopeGenerator1", 0, 3, kEgPage, &OscUI::uiEG, 1},
    {"Column4OpensSteppedModulator0", 0, 4, kSmPage, &OscUI::uiSM, 0},
    {"Column5OpensSteppedModulator1", 0, 5, kSmPage, &OscUI::uiSM, 1},
    {"Column6OpensSteppedModulator2", 0, 6, kSmPage, &OscUI::uiSM, 2},
    {"Column7OpensLfo0", 0, 7, kLfoPage, &OscUI::uiLFO, 0},
    {"Column8OpensLfo1", 0, 8, kLfoPage, &OscUI::uiLFO, 1},
    {"Column9OpensLfo2", 0, 9, kLfoPage, &OscUI::uiLFO, 2},
    {"Column10OpensControlInputC0", 0, 10, kCvPage, &OscUI::uiCV, 0},
    {"Column11OpensControlInputC1", 0, 11, kCvPage, &OscUI::uiCV, 1},
    {"Column12OpensControlInputG0", 0, 12, kCvPage, &OscUI::uiCV, 2},
    {"Column13OpensControlInputG1", 0, 13, kCvPage, &OscUI::uiCV, 3},
    {"Column14OpensControlInputP0", 0, 14, kCvPage, &OscUI::uiCV, 4},
    {"Column15OpensControlInputP1", 0, 15, kCvPage, &OscUI::uiCV, 5},
    {"OscillatorCellOpensTheOscillators", 1, 0, kOscPage, nullptr, 0},
    {"SlicerCellOpensTheSlicer", 1, 1, kSlicerPage, nullptr, 0},
    {"DecimatorCellOpensTheDecimator", 1, 2, kDecimatorPage, nullptr, 0},
    {"OverdriveCellOpensTheOverdrive", 1, 3, kOverdrivePage, nullptr, 0},
    {"FilterCellOpensTheFilter", 1, 4, kFilterPage, nullptr, 0},
    {"EnvelopeCellOpensTheAdsr", 1, 5, kAdsrPage, nullptr, 0},
    {"PanCellOpensThePan", 1, 6, kPanPage, nullptr, 0},
    {"DelayCellOpensTheDelay", 1, 7, kDelayPage, nullptr, 0},
    {"ChorusCellOpensTheChorus", 1, 8, kChorusPage, nullptr, 0},
    {"ReverbCellOpensTheReverb", 1, 9, kReverbPage, nullptr, 0},
};

class MainPageSelect : public FrontPanelWith<OpenCase>
{};

TEST_P(MainPageSelect, OpensTheCellsPageOnItsFirstItem)
{
    const OpenCase& c = GetParam();
    SelectCell(ui, c.row, c.col);
    // Stale values are planted before the press. No row expects instance 7, and the sub-position
    // is not 0,0, so the checks pass only if opening the page writes these fields.
    ui.uiSubRow = 1;
    ui.uiSubCol = 9;
    ui.uiEG = ui.uiSM = ui.uiLFO = ui.uiCV = 7;
    const HuxFXSettings before             = fxSettings;
    Press(kSelect);
    EXPECT_EQ(ui.uiMode, c.page);
    EXPECT_EQ(ui.uiSubRow, 0);
    EXPECT_EQ(ui.uiSubCol, 0);
    if(c.instance != nullptr)
    {
        EXPECT_EQ(ui.*c.instance, c.value);
    }
    EXPECT_EQ(CursorRow(), 0);
    EXPECT_EQ(CursorCol(), 0);
    // Comparing the bytes covers the whole settings struct at once, including fields added later.
    EXPECT_EQ(memcmp(&before, &fxSettings, sizeof before), 0) << "opening a page edits nothing";
}

// Left on item 0,0 of a page acts as "back". This relies on Select having opened the page on that
// item, and on the main cell being kept while the page shows.
TEST_P(MainPageSelect, LeftOnThePagesFirstItemReturnsToTheSameCell)
{
    const OpenCase& c = GetParam();
    SelectCell(ui, c.row, c.col);
    Press(kSelect);
    Press(kLeft);
    EXPECT_EQ(ui.uiMode, kMainPage);
    EXPECT_EQ(ui.uiMainRow, c.row);
    EXPECT_EQ(ui.uiMainCol, c.col);
    EXPECT_EQ(CursorRow(), c.row);
    EXPECT_EQ(CursorCol(), c.col);
    EXPECT_EQ(Row(0).substr(1), "UEESSSLLLCCGGPP");
}

INSTANTIATE_TEST_SUITE_P(Cells, MainPageSelect, ::testing::ValuesIn(kOpenCases), CaseName());

class MainPage : public FrontPanel
{};

TEST_F(MainPage, TheSelectorsKeepTheirValuesWhileOtherPagesShow)
{
    SelectCell(ui, 0, 8);
    Press(kSelect);  // LFO 1
    Press(kLeft);
    // The filter page has no instance, so opening it must leave uiLFO at the 1 that column 8
    // selected (8 minus 7).
    SelectCell(ui, 1, 4);
    Press(kSelect);  // filter
    Press(kLeft);
    EXPECT_EQ(ui.uiLFO, 1);
}

TEST_F(MainPage, AnImpossibleCellIgnoresEveryButton)
{
    // These lie just past the ten stages, in the last display column of row 1, below the last row,
    // and past column 15.
    const uint8_t cells[][2] = {{1, 10}, {1, 15}, {2, 0}, {0, 16}};
    for(const auto& cell : cells)
    {
        const uint8_t row = cell[0];
        const uint8_t col = cell[1];
        SelectCell(ui, row, col);
        const HuxFXSettings before = fxSettings;
        // The cell is selected once for all five buttons, which works because each press must
        // leave the selection unchanged.
        for(uint8_t button : {kUp, kDown, kLeft, kRight, kSelect})
        {
            Press(button);
            EXPECT_EQ(ui.uiMode, kMainPage);
            EXPECT_EQ(ui.uiMainRow, row);
            EXPECT_EQ(ui.uiMainCol, col);
        }
        EXPECT_EQ(memcmp(&before, &fxSettings, sizeof before), 0);
    }
}

TEST_F(MainPage, TheStageLettersFollowTheSwitches)
{
    fxSettings.oscOn        = true;
    fxSettings.slicerOn     = false;
    fxSettings.filterOn     = true;
    fxSettings.reverbOn     = true;
    fxSettings.inputChannel = 2;
    // The settings were written directly, with no button press, so the display has to be redrawn
    // before it is read.
    Redraw();
    EXPECT_EQ(Row(0), "RUEESSSLLLCCGGPP");
    // Stages that are not set above are expected as '-', which relies on the fixture leaving them
    // off.
    EXPECT_EQ(Row(1), "O---F----R      ");
}
}  // namespace
