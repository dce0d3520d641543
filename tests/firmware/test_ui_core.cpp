// The front panel's core: the ladder decode, the 50 ms repeat guard, the step multiplier
// of held and tapped buttons, the redraw protocol and the two line-buffer writers.
#include <gtest/gtest.h>
#include <limits.h>
#include <stdint.h>
#include <string.h>

#include <string>

#include "host/clock.h"
#include "main.h"
#include "support_ui.h"
#include "ui.h"

using namespace ui_test;

namespace
{
using ui_test::operator<<;

struct LadderCase
{
    const char* name;
    float       reading;
    uint8_t     button;
};

// A band includes its lower bound: Up starts at 0.09, Down at 0.2, Left at 0.3, Select at 0.5 and
// no button at 0.70. What lies below 0.09, negative readings included, is Right.
const LadderCase kLadderCases[] = {
    {"ZeroIsRight", 0.0f, kRight},
    {"JustBelowNineHundredthsIsRight", 0.085f, kRight},
    {"NineHundredthsIsUp", 0.09f, kUp},
    {"NineteenAndAHalfHundredthsIsStillUp", 0.195f, kUp},
    {"TwoTenthsIsDown", 0.2f, kDown},
    {"TwentyNineAndAHalfHundredthsIsStillDown", 0.295f, kDown},
    {"ThreeTenthsIsLeft", 0.3f, kLeft},
    {"FortyNineAndAHalfHundredthsIsStillLeft", 0.495f, kLeft},
    {"HalfIsSelect", 0.5f, kSelect},
    {"SixtyNineHundredthsIsSelect", 0.69f, kSelect},
    {"SeventyHundredthsIsNone", 0.70f, kNone},
    {"FullScaleIsNone", 0.999f, kNone},
    {"ASlightlyNegativeReadingIsRight", -0.01f, kRight},
    {"AStronglyNegativeReadingIsRight", -0.75f, kRight},
};

class LadderDecode : public FrontPanelWith<LadderCase>
{};

TEST_P(LadderDecode, GivesTheButtonOfItsBand)
{
    // A multiplier of 100 stands for a long hold in progress. Button only notes which button the
    // reading means; the time guard and the repeat count are left to Work.
    ui.buttonMult = 100;
    ui.Button(GetParam().reading);
    EXPECT_EQ(ui.button, GetParam().button);
    EXPECT_EQ(ui.buttonMult, 100u) << "decoding changes nothing but the button";
}

INSTANTIATE_TEST_SUITE_P(Readings, LadderDecode, ::testing::ValuesIn(kLadderCases), CaseName());

class Core : public FrontPanel
{
  protected:
    // The filter page's cutoff item steps by 10 × the multiplier: a clear readout of
    // the multiplier each action used.
    void ShowCutoff(float aFreq)
    {
        ShowPage(kFilterPage, 0, 0, 2);
        fxSettings.filterFreq = aFreq;
    }

    // Presses the button once and returns the change of the cutoff in steps of 10 Hz.
    float StepsOfOnePress(uint8_t aButton)
    {
        // The result is the multiplier this press used, negative for Down: from 1000 to 1100 Hz
        // gives 10. That holds only while the cutoff stays clear of its limit, which would cut the
        // step short.
        const float before = fxSettings.filterFreq;
        Press(aButton);
        return (fxSettings.filterFreq - before) / 10.0f;
    }

    // Spoils the glass so that a rewrite shows.
    void Scribble()
    {
        lcd.SetCursor(0, 0);
        lcd.Print("################");
    }
};

TEST_F(Core, InitSelectsTheMainPageWithNothingPressed)
{
    // These start away from their defaults, so the checks below pass only if Init itself puts them
    // back.
    ui.uiMainRow = 1;
    ui.uiMainCol = 4;
    ui.uiMode    = 12;
    ui.Init(&lcd);
    EXPECT_EQ(ui.button, kNone);
    EXPECT_EQ(ui.buttonPrevious, kNone);
    // Init counts as an action: the guard measures from this moment, so a button already down at
    // start-up has to wait too.
    EXPECT_EQ(ui.buttonPreviousTime, daisy::System::GetNow());
    EXPECT_EQ(ui.buttonPreviousCount, 0u);
    EXPECT_EQ(ui.buttonMult, 1u);
    EXPECT_EQ(ui.lcd, &lcd);
    EXPECT_EQ(ui.uiMode, kMainPage);
    EXPECT_EQ(ui.uiMainRow, 0);
    EXPECT_EQ(ui.uiMainCol, 0);
    EXPECT_EQ(ui.uiSubRow, 0);
    EXPECT_EQ(ui.uiSubCol, 0);
    EXPECT_EQ(ui.uiSubRowOffset, 0);
    EXPECT_EQ(ui.uiLFO, 0);
    EXPECT_EQ(ui.uiEG, 0);
}

TEST_F(Core, TheFirstDrawAfterPowerUpShowsTheMainPage)
{
    EXPECT_EQ(Row(0), "SUEESSSLLLCCGGPP");
    EXPECT_EQ(Row(1), "-S--------      ");
    EXPECT_EQ(CursorRow(), 0);
    EXPECT_EQ(CursorCol(), 0);
    EXPECT_FALSE(uiRedraw);
}

TEST_F(Core, APressWithin50msOfTheLastActionIsIgnoredAndAt51msItActs)
{
    Press(kUp);  // inputChannel 0 -> 1
    ASSERT_EQ(fxSettings.inputChannel, 1);
    // Press has already drawn the page and left the flag clear. The presses below call Button and
    // Work directly and leave out Draw, so the flag that Work sets can be seen.
    ASSERT_FALSE(uiRedraw);

    host::Clock::AdvanceMs(50);
    ui.Button(LadderReading(kUp));
    ui.Work();
    EXPECT_EQ(fxSettings.inputChannel, 1) << "ignored at 50 ms";
    EXPECT_FALSE(uiRedraw) << "an ignored press does not redraw";

    host::Clock::AdvanceMs(1);
    // No new reading is needed: ui.button still holds Up from the call above, and Work acts on it
    // on the first pass beyond the guard.
    ui.Work();
    EXPECT_EQ(fxSettings.inputChannel, 2) << "acts at 51 ms";
    EXPECT_TRUE(uiRedraw);
}

TEST_F(Core, APressWithin50msOfInitIsIgnored)
{
    ui.Init(&lcd);
    host::Clock::AdvanceMs(50);
    ui.Button(LadderReading(kUp));
    ui.Work();
    EXPECT_EQ(fxSettings.inputChannel, 0);
    host::Clock::AdvanceMs(1);
    ui.Work();
    EXPECT_EQ(fxSettings.inputChannel, 1);
}

TEST_F(Core, APressInsideTheGuardLeavesTheRepeatStateAsItWas)
{
    ShowCutoff(1000.0f);
    for(int action = 0; action < 12; action++)
        Press(kUp);
    // The twelfth action raised the multiplier to 10 and put the count back to 0. The early Down
    // below must disturb neither, nor the remembered button and time.
    ASSERT_EQ(ui.buttonMult, 10u);
    const float    cutoff      = fxSettings.filterFreq;
    const uint32_t last_action = ui.buttonPreviousTime;

    host::Clock::AdvanceMs(30);
    ui.Button(LadderReading(kDown));
    ui.Work();
    EXPECT_EQ(fxSettings.filterFreq, cutoff);
    EXPECT_EQ(ui.buttonPrevious, kUp);
    EXPECT_EQ(ui.buttonPreviousTime, last_action);
    EXPECT_EQ(ui.buttonPreviousCount, 0u);
    EXPECT_EQ(ui.buttonMult, 10u);

    // Up again 51 ms after its last action is still the same button held.
    host::Clock::AdvanceMs(21);
    // 30 + 21 = 51 ms since the last accepted action. The ignored Down did not replace Up as the
    // previous button, so the count goes from 0 to 1 and the cutoff moves by 10 × 10 = 100 Hz.
    ui.Button(LadderReading(kUp));
    ui.Work();
    EXPECT_EQ(ui.buttonPreviousCount, 1u);
    EXPECT_EQ(fxSettings.filterFreq, cutoff + 100.0f);
}

TEST_F(Core, AReleaseLeavesTheTimeOfTheLastActionThatTheGuardMeasuresFrom)
{
    Press(kUp);
    ASSERT_EQ(fxSettings.inputChannel, 1);
    host::Clock::AdvanceMs(30);
    ui.Button(LadderReading(kNone));
    ui.Work();
    host::Clock::AdvanceMs(21);
    // If the release had moved the stored time, only 21 ms would have passed and this press would
    // be ignored, leaving the channel at 1.
    ui.Button(LadderReading(kUp));
    ui.Work();
    EXPECT_EQ(fxSettings.inputChannel, 2) << "51 ms after the last action, 21 ms after the release";
}

TEST_F(Core, TheGuardMeasuresAcrossTheWrapOfTheMillisecondTick)
{
    // The board's tick wraps after 2^32 ms (about 49.7 days).
    host::Clock::AdvanceMs(UINT32_MAX - daisy::System::GetNow() - 19);
    ASSERT_EQ(daisy::System::GetNow(), UINT32_MAX - 19);
    ui.Button(LadderReading(kUp));
    ui.Work();
    ASSERT_EQ(fxSettings.inputChannel, 1);

    // From 2^32 - 20, another 50 ms lead to 2^32 + 30, which the 32-bit tick shows as 30. The
    // unsigned difference 30 - (2^32 - 20) is still 50, so the guard holds although the new tick
    // is the smaller number.
    host::Clock::AdvanceMs(50);
    ASSERT_EQ(daisy::System::GetNow(), 30u) << "the tick has wrapped";
    ui.Work();
    EXPECT_EQ(fxSettings.inputChannel, 1) << "50 ms later, across the wrap";
    host::Clock::AdvanceMs(1);
    ui.Work();
    EXPECT_EQ(fxSettings.inputChannel, 2) << "51 ms later, across the wrap";
}

TEST_F(Core, AHeldButtonActsElevenTimesAtEachMultiplierThenTenTimesMore)
{
    // Starting at 100 Hz leaves room for all 33 actions: 11 × 10 + 11 × 100 + 11 × 1000 ends at
    // 12310, below the limit of 24000. A step cut at the limit would read as a wrong multiplier.
    ShowCutoff(100.0f);
    for(int action = 1; action <= 33; action++)
    {
        const float expected = action <= 11 ? 1.0f : action <= 22 ? 10.0f : 100.0f;
        EXPECT_EQ(StepsOfOnePress(kUp), expected) << "action " << action;
    }
}

TEST_F(Core, HoldingUpOnTheCutoffFrom100HzGives210After11Actions310AfterThe12th)
{
    // Eleven steps of 10 add 110. The twelfth adds 100 because the multiplier is raised before the
    // action is carried out, not after it.
    ShowCutoff(100.0f);
    for(int action = 0; action < 11; action++)
        Press(kUp);
    EXPECT_EQ(fxSettings.filterFreq, 210.0f);
    Press(kUp);
    EXPECT_EQ(fxSettings.filterFreq, 310.0f);
}

TEST_F(Core, ReleasingSetsTheMultiplierBackToOne)
{
    ShowCutoff(100.0f);
    for(int action = 0; action < 12; action++)
        Press(kUp);
    ASSERT_EQ(ui.buttonMult, 10u);
    Release();
    EXPECT_EQ(ui.buttonMult, 1u);
    EXPECT_FALSE(uiRedraw) << "a pass without a press does not redraw";
}

TEST_F(Core, TappingAfterAnotherButtonStepsTenfoldOnlyOnTheTwelfthTap)
{
    ShowCutoff(1000.0f);
    // The Down makes the first Up a change of button, so the count starts fresh. A release resets
    // the multiplier but keeps the button and its count, so the taps add up: the twelfth raises
    // the multiplier to 10, the release drops it to 1 again, and tap 13 is a single step.
    Press(kDown);
    Release();
    for(int tap = 1; tap <= 13; tap++)
    {
        EXPECT_EQ(StepsOfOnePress(kUp), tap == 12 ? 10.0f : 1.0f) << "tap " << tap;
        Release();
    }
}

TEST_F(Core, DownRightAfterAHeldUpKeepsTheMultiplierUpHadReached)
{
    ShowCutoff(1000.0f);
    for(int action = 0; action < 12; action++)
        Press(kUp);
    ASSERT_EQ(ui.buttonMult, 10u);
    // A change of button restarts the count but leaves the multiplier alone; only a pass with no
    // button pressed resets it. The first Down therefore moves the cutoff by 100 Hz.
    EXPECT_EQ(StepsOfOnePress(kDown), -10.0f);
    EXPECT_EQ(ui.buttonPreviousCount, 0u) << "another button starts the count again";
}

TEST_F(Core, TheMultiplierStopsAtOneBillionInsteadOfWrapping)
{
    ShowCutoff(1000.0f);
    uint32_t previous = ui.buttonMult;
    // The multiplier grows at actions 12, 23, 34 and so on and reaches one billion at action 100.
    // Actions 111 and 122 would raise it again, but ten billion does not fit 32 bits, so it has to
    // stay where it is.
    for(int action = 0; action < 130; action++)
    {
        Press(kDown);
        EXPECT_GE(ui.buttonMult, previous) << "action " << action;
        previous = ui.buttonMult;
    }
    EXPECT_EQ(ui.buttonMult, 1000000000u);
    // Holding Down has driven the cutoff low. From 1000 Hz, one Up asks for 10 × 1000000000 Hz
    // more, which must end at the upper limit and not wrap to some other value.
    fxSettings.filterFreq = 1000.0f;
    Press(kUp);
    EXPECT_EQ(fxSettings.filterFreq, 24000.0f) << "a huge multiplier still reaches the limit";
}

TEST_F(Core, NoPassWithoutAPressRedrawsTheDisplay)
{
    Scribble();
    // Release goes through Work with no button pressed. The scribble still being there shows that
    // nothing was written to the display, which the flag alone would not prove.
    for(int pass = 0; pass < 5; pass++)
        Release();
    EXPECT_EQ(Row(0), "################");
}

TEST_F(Core, AnAcceptedPressRedrawsEvenWhenThePageIgnoresTheButton)
{
    ui.uiMainCol = 2;  // an "E" cell: Up does nothing there
    Redraw();
    // The settings are compared as raw bytes, so a change to a field this test does not name shows
    // too.
    const HuxFXSettings before = fxSettings;
    Scribble();
    Press(kUp);
    EXPECT_EQ(memcmp(&before, &fxSettings, sizeof before), 0);
    EXPECT_EQ(Row(0), "SUEESSSLLLCCGGPP");
    EXPECT_EQ(CursorRow(), 0);
    EXPECT_EQ(CursorCol(), 2);
}

TEST_F(Core, APressOnAnItemThatIgnoresItRedrawsThePage)
{
    ShowPage(kAdsrPage, 0, 1, 3);  // the gate source: Up does nothing
    Scribble();
    Press(kUp);
    EXPECT_EQ(Row(0), "1  1  10010     ");
    EXPECT_EQ(CursorRow(), 1);
    EXPECT_EQ(CursorCol(), 3);
}

TEST_F(Core, APageNumberThatIsNoPageOnlyMarksTheDisplayStale)
{
    for(uint8_t mode : {0, 2, 4, 6, 9, 17, 22, 29, 38, 255})
    {
        ui.uiMode = mode;
        Scribble();
        const HuxFXSettings before = fxSettings;
        for(uint8_t button : {kUp, kDown, kLeft, kRight, kSelect})
        {
            // 60 ms is beyond the guard, so each of the five presses is accepted. Press is not
            // used because it draws as well, which would clear the flag before it can be checked.
            // Draw then clears it without writing, so the scribble stays.
            host::Clock::AdvanceMs(60);
            ui.Button(LadderReading(button));
            ui.Work();
            EXPECT_TRUE(uiRedraw) << "mode " << (int)mode;
            ui.Draw();
            EXPECT_FALSE(uiRedraw);
        }
        EXPECT_EQ(ui.uiMode, mode);
        EXPECT_EQ(memcmp(&before, &fxSettings, sizeof before), 0);
        EXPECT_EQ(Row(0), "################") << "mode " << (int)mode;
    }
}

// from and to are both inclusive columns: 2 to 6 is a field of five characters, which cuts 123456
// to 12345.
struct IntDrawCase
{
    const char* name;
    uint8_t     from, to;
    int         value;
    const char* line;  // the line after the write, on a line of dots
};

// Numbers start at the left of the field and unused columns are not blanked, so a caller has to
// clear old digits itself. The smallest int is listed because its magnitude does not fit an int;
// with the sign it takes 11 columns.
const IntDrawCase kIntDrawCases[] = {
    {"ANumberIsCutToItsColumns", 2, 6, 123456, "..12345........."},
    {"ANegativeNumberKeepsItsSignAndLeavesTheRestAsItWas", 2, 6, -12, "..-12..........."},
    {"ASingleColumnTakesTheFirstDigit", 15, 15, 789, "...............7"},
    {"NothingIsWrittenWhenTheFieldEndsBeforeItBegins", 5, 4, 3, "................"},
    {"AFieldThatRunsOffTheLineIsCutAtColumn15", 14, 18, 12345, "..............12"},
    {"AFieldThatBeginsBeyondTheLineWritesNothing", 16, 19, 5, "................"},
    {"TheSmallestIntFitsAWholeLine", 0, 15, INT_MIN, "-2147483648....."},
    {"ZeroIsOneDigit", 0, 3, 0, "0..............."},
};

class BufferDrawInt : public FrontPanelWith<IntDrawCase>
{};

TEST_P(BufferDrawInt, WritesTheDigitsAndNothingElse)
{
    const IntDrawCase& c = GetParam();
    char               line[17];
    // Dots make each column the writer leaves alone visible. Columns are 0 to 15, and index 16
    // holds the terminator that the out-of-range cases could hit.
    memset(line, '.', 16);
    line[16] = '\0';
    ui.bufferDrawInt(line, c.from, c.to, c.value);
    EXPECT_EQ(line[16], '\0') << "the terminator is never overwritten";
    EXPECT_STREQ(line, c.line);
}

INSTANTIATE_TEST_SUITE_P(Cases, BufferDrawInt, ::testing::ValuesIn(kIntDrawCases), CaseName());

// Here to is the column where the text begins, not where it ends: 4 puts SQP in columns 4 to 6,
// and 14 leaves room for SQ only.
struct StrDrawCase
{
    const char* name;
    uint8_t     to;
    const char* text;
    const char* line;
};

const StrDrawCase kStrDrawCases[] = {
    {"ANameIsCopiedFromItsColumn", 4, "SQP", "....SQP........."},
    {"ANameIsCutAtTheEndOfTheLine", 14, "SQP", "..............SQ"},
    {"ANameBeyondTheLineWritesNothing", 16, "--", "................"},
    {"AnEmptyStringWritesNothing", 3, "", "................"},
};

class BufferDrawStr : public FrontPanelWith<StrDrawCase>
{};

TEST_P(BufferDrawStr, CopiesUpToTheTerminatorWithinTheLine)
{
    const StrDrawCase& c = GetParam();
    char               line[17];
    memset(line, '.', 16);
    line[16] = '\0';
    ui.bufferDrawStr(line, c.to, c.text);
    EXPECT_EQ(line[16], '\0');
    EXPECT_STREQ(line, c.line);
}

INSTANTIATE_TEST_SUITE_P(Cases, BufferDrawStr, ::testing::ValuesIn(kStrDrawCases), CaseName());

TEST(NameTables, HoldTheSourceWaveformAndTypeNamesInNumberOrder)
{
    // The position in a table is the number that stands for the entry, so inserting or swapping a
    // name would relabel the others. For example, the tests in test_sm.cpp start type 4 to play
    // the sequence, and entry 4 of the type names is SEQ.
    const char* sources[21] = {"--", "L0", "L1", "L2", "C0", "C1", "G0", "G1", "P0", "P1", "MP",
                               "MV", "S0", "S1", "S2", "T0", "T1", "T2", "AU", "E0", "E1"};
    for(int i = 0; i < 21; i++)
        EXPECT_STREQ(modSourceNames[i], sources[i]) << i;
    const char* waves[8] = {"SIN", "TRI", "SAW", "RAM", "SQU", "TRP", "SAP", "SQP"};
    for(int i = 0; i < 8; i++)
        EXPECT_STREQ(oscWaveNames[i], waves[i]) << i;
    const char* types[5] = {"NOI", "CRA", "INT", "CHA", "SEQ"};
    for(int i = 0; i < 5; i++)
        EXPECT_STREQ(smTypeNames[i], types[i]) << i;
}
}  // namespace
