// What every page shares: the order Right and Left visit the items in, the wrap on the
// last item, where Left on the first item leads, the modulation selector on each source
// field, and the buttons an item ignores.
#include <gtest/gtest.h>
#include <string.h>

#include "main.h"
#include "support_ui.h"
#include "ui.h"

using namespace ui_test;

namespace
{
using ui_test::operator<<;

HuxFXSettings& s = fxSettings;

struct Position
{
    uint8_t row, col;
};

struct OrderCase
{
    const char* name;
    uint8_t     page, instance;
    Position    items[8];
    int         count;
    bool        wraps;      // Right on the last item selects the first; otherwise it stays
    uint8_t     left_page;  // where Left on the first item leads
};

const OrderCase kOrderCases[] = {
    {"LevelsPage", kLevelsPage, 0, {{0, 0}, {0, 2}, {0, 4}, {0, 6}}, 4, true, kMainPage},
    {"OscillatorPage",
     kOscPage,
     0,
     {{0, 0}, {0, 3}, {0, 9}, {0, 11}, {1, 0}, {1, 9}, {1, 11}},
     7,
     true,
     kMainPage},
    {"AdsrPage", kAdsrPage, 0, {{0, 0}, {0, 3}, {0, 6}, {0, 9}, {1, 0}, {1, 3}, {1, 6}}, 7, true, kMainPage},
    {"FilterPage", kFilterPage, 0, {{0, 0}, {0, 2}, {0, 8}}, 3, true, kMainPage},
    {"PanPageKeepsTheCursorOnItsOnlyItem", kPanPage, 0, {{0, 0}}, 1, false, kMainPage},
    {"SystemPage", kSystemPage, 0, {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}}, 5, true, kMainPage},
    {"InputMonitorPageReturnsToTheSystemPage", kMonitorPage, 0, {{0, 0}}, 1, false, kSystemPage},
    {"DecimatorPage", kDecimatorPage, 0, {{0, 0}, {0, 3}, {0, 6}}, 3, true, kMainPage},
    {"OverdrivePageKeepsTheCursorOnTheDrive", kOverdrivePage, 0, {{0, 0}, {0, 4}}, 2, false, kMainPage},
    {"DelayPage", kDelayPage, 0, {{0, 0}, {0, 4}, {1, 0}, {1, 4}}, 4, true, kMainPage},
    {"ChorusPage", kChorusPage, 0, {{0, 0}, {0, 3}, {0, 6}, {0, 9}, {1, 0}, {1, 3}}, 6, true, kMainPage},
    {"ReverbPage", kReverbPage, 0, {{0, 0}, {0, 6}, {0, 9}, {0, 12}}, 4, true, kMainPage},
    {"SlicerPage",
     kSlicerPage,
     0,
     {{0, 0}, {0, 4}, {0, 7}, {0, 10}, {1, 0}, {1, 4}, {1, 7}},
     7,
     true,
     kMainPage},
    {"LfoPage", kLfoPage, 1, {{0, 0}, {0, 4}, {0, 10}, {0, 14}}, 4, true, kMainPage},
    {"CvInputPage", kCvPage, 4, {{0, 0}, {0, 4}}, 2, true, kMainPage},
    {"OutputsPage", kOutputsPage, 0, {{0, 0}, {0, 4}, {0, 8}, {0, 12}, {1, 8}, {1, 12}}, 6, true, kMainPage},
    {"SmPage", kSmPage, 2, {{0, 0}, {0, 4}, {0, 10}, {0, 14}, {1, 4}, {1, 6}}, 6, true, kMainPage},
    {"SmSequencePageReturnsToTheSmPage", kSmSeqPage, 2, {{0, 0}, {0, 3}, {0, 7}}, 3, true, kSmPage},
    {"SmGateLengthPageKeepsTheCursorOnItsOnlyItem", kSmGateLenPage, 0, {{0, 0}}, 1, false, kMainPage},
    {"EgPage", kEgPage, 1, {{0, 0}, {0, 3}, {0, 6}, {0, 9}, {1, 0}, {1, 3}}, 6, true, kMainPage},
};

class ItemOrder : public FrontPanelWith<OrderCase>
{
  protected:
    void ExpectSelected(const Position& aItem, int aStep)
    {
        EXPECT_EQ(ui.uiSubRow, aItem.row) << "step " << aStep;
        EXPECT_EQ(ui.uiSubCol, aItem.col) << "step " << aStep;
        EXPECT_EQ(CursorRow(), aItem.row) << "the display cursor marks the item";
        EXPECT_EQ(CursorCol(), aItem.col) << "the display cursor marks the item";
    }
};

TEST_P(ItemOrder, RightVisitsEveryItemInOrderAndThenWrapsOrStays)
{
    const OrderCase& c = GetParam();
    ShowPage(c.page, c.instance);
    const HuxFXSettings before = fxSettings;
    for(int i = 1; i < c.count; i++)
    {
        Press(kRight);
        ExpectSelected(c.items[i], i);
    }
    Press(kRight);
    ExpectSelected(c.wraps ? c.items[0] : c.items[c.count - 1], c.count);
    EXPECT_EQ(ui.uiMode, c.page);
    EXPECT_EQ(memcmp(&before, &fxSettings, sizeof before), 0) << "moving edits nothing";
}

TEST_P(ItemOrder, LeftVisitsTheItemsBackwardsAndLeavesFromTheFirst)
{
    const OrderCase& c    = GetParam();
    const Position&  last = c.items[c.count - 1];
    ui.uiMainRow          = 1;
    ui.uiMainCol          = 7;
    ShowPage(c.page, c.instance, last.row, last.col);
    for(int i = c.count - 2; i >= 0; i--)
    {
        Press(kLeft);
        ExpectSelected(c.items[i], i);
        EXPECT_EQ(ui.uiMode, c.page);
    }
    Press(kLeft);
    EXPECT_EQ(ui.uiMode, c.left_page);
    EXPECT_EQ(ui.uiSubRow, 0);
    EXPECT_EQ(ui.uiSubCol, 0);
    if(c.left_page == kMainPage)
    {
        EXPECT_EQ(CursorRow(), 1) << "the main page shows the cell it was left on";
        EXPECT_EQ(CursorCol(), 7);
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, ItemOrder, ::testing::ValuesIn(kOrderCases), CaseName());

struct SourceCase
{
    const char* name;
    uint8_t     page, instance, row, col;
    uint8_t*    source;
    const char* none_text;  // the field's first two columns with no source: the value or "--"
};

const SourceCase kSourceCases[] = {
    {"OscillatorFrequency", kOscPage, 0, 0, 3, &s.oscFreqMod, "44"},
    {"OscillatorAmplitude", kOscPage, 0, 0, 9, &s.oscAmpMod, "20"},
    {"Oscillator2Amplitude", kOscPage, 0, 1, 9, &s.oscAmp2Mod, "20"},
    {"Oscillator2Detune", kOscPage, 0, 1, 11, &s.oscDetune2Mod, "0 "},
    {"EnvelopeGate", kAdsrPage, 0, 1, 3, &s.adsrGateMod, "--"},
    {"EnvelopeSustain", kAdsrPage, 0, 1, 6, &s.adsrSustainMod, "--"},
    {"FilterCutoff", kFilterPage, 0, 0, 2, &s.filterFreqMod, "10"},
    {"FilterResonance", kFilterPage, 0, 0, 8, &s.filterResMod, "0 "},
    {"PanPosition", kPanPage, 0, 0, 0, &s.panPanMod, "50"},
    {"DecimatorBitcrush", kDecimatorPage, 0, 0, 3, &s.decimatorBitcrushFactorMod, "50"},
    {"OverdriveGain", kOverdrivePage, 0, 0, 0, &s.overdriveGainMod, "10"},
    {"OverdriveDrive", kOverdrivePage, 0, 0, 4, &s.overdriveDriveMod, "50"},
    {"DelayTimeLeftRow", kDelayPage, 0, 0, 0, &s.delayDelayMod, "30"},
    {"DelayTimeRightRow", kDelayPage, 0, 1, 0, &s.delayDelayMod, "40"},
    {"DelayFeedbackLeftRow", kDelayPage, 0, 0, 4, &s.delayFeedbackMod, "30"},
    {"DelayFeedbackRightRow", kDelayPage, 0, 1, 4, &s.delayFeedbackMod, "30"},
    {"SlicerRecordTrigger", kSlicerPage, 0, 0, 4, &s.slicerRSMMod, "--"},
    {"SlicerPlayTrigger", kSlicerPage, 0, 1, 4, &s.slicerPRMMod, "--"},
    {"CvOutput0", kOutputsPage, 0, 0, 0, &s.outCV0Mod, "--"},
    {"CvOutput1", kOutputsPage, 0, 0, 4, &s.outCV1Mod, "--"},
    {"GateOutput0", kOutputsPage, 0, 0, 8, &s.outGate0Mod, "--"},
    {"GateOutput1", kOutputsPage, 0, 0, 12, &s.outGate1Mod, "--"},
    {"SmSync", kSmPage, 2, 1, 4, &s.smSyncMod[2], "--"},
    {"EgGate", kEgPage, 1, 1, 3, &s.egGateMod[1], "--"},
};

class SourceSelector : public FrontPanelWith<SourceCase>
{};

TEST_P(SourceSelector, SelectVisitsEverySourceAndWrapsToNone)
{
    const SourceCase& c = GetParam();
    ShowPage(c.page, c.instance, c.row, c.col);
    *c.source = 0;
    for(int expected = 1; expected <= 21; expected++)
    {
        Press(kSelect);
        ASSERT_EQ(*c.source, expected % 21);
        EXPECT_EQ(Field(c.row, c.col, 2), expected % 21 != 0 ? modSourceNames[expected] : c.none_text);
    }
    EXPECT_EQ(ui.uiMode, c.page);
    EXPECT_EQ(ui.uiSubRow, c.row);
    EXPECT_EQ(ui.uiSubCol, c.col);
}

TEST_P(SourceSelector, ASourceWithoutANameShowsQuestionMarksAndSelectMakesItNone)
{
    const SourceCase& c = GetParam();
    ShowPage(c.page, c.instance, c.row, c.col);
    *c.source = 250;
    Redraw();
    EXPECT_EQ(Field(c.row, c.col, 2), "??");
    Press(kSelect);
    EXPECT_EQ(*c.source, 0);
}

TEST_P(SourceSelector, UpAndDownLeaveTheSource)
{
    const SourceCase& c = GetParam();
    ShowPage(c.page, c.instance, c.row, c.col);
    *c.source = 7;
    Press(kUp);
    Press(kDown);
    EXPECT_EQ(*c.source, 7);
}

INSTANTIATE_TEST_SUITE_P(Items, SourceSelector, ::testing::ValuesIn(kSourceCases), CaseName());

struct IgnoredCase
{
    const char* name;
    uint8_t     page, instance, row, col, button;
};

const IgnoredCase kIgnoredCases[] = {
    {"SelectOnTheLevels", kLevelsPage, 0, 0, 2, kSelect},
    {"SelectOnAWaveform", kOscPage, 0, 0, 0, kSelect},
    {"SelectOnTheDetune", kOscPage, 0, 0, 11, kSelect},
    {"SelectOnWaveform2", kOscPage, 0, 1, 0, kSelect},
    {"SelectOnAnEnvelopeTime", kAdsrPage, 0, 0, 9, kSelect},
    {"SelectOnTheEnvelopeGateLevel", kAdsrPage, 0, 1, 0, kSelect},
    {"UpOnTheEnvelopeGateSource", kAdsrPage, 0, 1, 3, kUp},
    {"DownOnTheEnvelopeSustainSource", kAdsrPage, 0, 1, 6, kDown},
    {"SelectOnTheFilterType", kFilterPage, 0, 0, 0, kSelect},
    {"SelectOnTheDownsampleFactor", kDecimatorPage, 0, 0, 0, kSelect},
    {"SelectOnTheBitCount", kDecimatorPage, 0, 0, 6, kSelect},
    {"SelectOnTheChorusDelay", kChorusPage, 0, 0, 0, kSelect},
    {"SelectOnTheChorusWet", kChorusPage, 0, 1, 3, kSelect},
    {"SelectOnTheReverbLowPass", kReverbPage, 0, 0, 0, kSelect},
    {"SelectOnTheReverbWet", kReverbPage, 0, 0, 12, kSelect},
    {"SelectOnTheSlicerRecordMax", kSlicerPage, 0, 0, 0, kSelect},
    {"SelectOnTheSlicerMode", kSlicerPage, 0, 0, 10, kSelect},
    {"UpOnTheSlicerRecordTrigger", kSlicerPage, 0, 0, 4, kUp},
    {"DownOnTheSlicerPlayTrigger", kSlicerPage, 0, 1, 4, kDown},
    {"SelectOnTheLfoWaveform", kLfoPage, 1, 0, 0, kSelect},
    {"SelectOnTheLfoOffset", kLfoPage, 1, 0, 14, kSelect},
    {"SelectOnTheCvScale", kCvPage, 2, 0, 0, kSelect},
    {"UpOnACvOutputSource", kOutputsPage, 0, 0, 0, kUp},
    {"DownOnAGateOutputSource", kOutputsPage, 0, 0, 12, kDown},
    {"SelectOnAGateLevel", kOutputsPage, 0, 1, 8, kSelect},
    {"SelectOnTheSmRate", kSmPage, 2, 0, 4, kSelect},
    {"UpOnTheSmSyncSource", kSmPage, 2, 1, 4, kUp},
    {"SelectOnTheSmSyncLevel", kSmPage, 2, 1, 6, kSelect},
    {"SelectOnTheGateLength", kSmGateLenPage, 0, 0, 0, kSelect},
    {"RightOnTheGateLength", kSmGateLenPage, 0, 0, 0, kRight},
    {"SelectOnTheEgAttack", kEgPage, 1, 0, 0, kSelect},
    {"DownOnTheEgGateSource", kEgPage, 1, 1, 3, kDown},
    {"UpOnTheInputMonitor", kMonitorPage, 0, 0, 0, kUp},
    {"SelectOnTheInputMonitor", kMonitorPage, 0, 0, 0, kSelect},
};

class IgnoredButton : public FrontPanelWith<IgnoredCase>
{};

TEST_P(IgnoredButton, ChangesNothingButRedrawsThePage)
{
    const IgnoredCase& c = GetParam();
    ShowPage(c.page, c.instance, c.row, c.col);
    const std::string   row0   = Row(0);
    const HuxFXSettings before = fxSettings;
    lcd.SetCursor(0, 0);
    lcd.Print("################");
    Press(c.button);
    EXPECT_EQ(memcmp(&before, &fxSettings, sizeof before), 0);
    EXPECT_EQ(ui.uiMode, c.page);
    EXPECT_EQ(ui.uiSubRow, c.row);
    EXPECT_EQ(ui.uiSubCol, c.col);
    EXPECT_EQ(Row(0), row0) << "the page is drawn again";
}

INSTANTIATE_TEST_SUITE_P(Items, IgnoredButton, ::testing::ValuesIn(kIgnoredCases), CaseName());
}  // namespace
