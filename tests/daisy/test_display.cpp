// The HD44780 display model: display memory for two 40-character lines behind a
// 16x2 glass, the cursor, and the history of what a person saw.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "daisy_seed.h"
#include "host/display.h"

namespace
{
using host::Display;

const std::string kBlank(16, ' ');

class Lcd : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        daisy::LcdHD44780::Config config{};
        config.cursor_on    = true;
        config.cursor_blink = false;
        lcd_.Init(config);
    }

    const Display&    display_ = Display::Get();
    daisy::LcdHD44780 lcd_;
};

TEST(LcdBeforeInit, ShowsNothingAndIgnoresWrites)
{
    daisy::LcdHD44780 lcd;
    lcd.Print("hidden");
    EXPECT_FALSE(Display::Get().Initialised());
    EXPECT_EQ(Display::Get().Row(0), kBlank);
    daisy::System::Delay(1);
    EXPECT_TRUE(Display::Get().History().empty());
}

TEST_F(Lcd, InitClearsAndShowsTheConfiguredCursor)
{
    EXPECT_TRUE(display_.Initialised());
    EXPECT_EQ(display_.Row(0), kBlank);
    EXPECT_EQ(display_.Row(1), kBlank);
    EXPECT_TRUE(display_.CursorOn());
    EXPECT_FALSE(display_.CursorBlink());
    EXPECT_EQ(display_.CursorRow(), 0);
    EXPECT_EQ(display_.CursorCol(), 0);
}

TEST_F(Lcd, PrintWritesFromTheCursorWhichSetCursorPlacesRowFirst)
{
    lcd_.SetCursor(1, 3);
    lcd_.Print("abc");
    lcd_.SetCursor(0, 0);
    lcd_.Print("S");
    EXPECT_EQ(display_.Row(0), "S" + std::string(15, ' '));
    EXPECT_EQ(display_.Row(1), "   abc          ");
    EXPECT_EQ(display_.CursorRow(), 0);
    EXPECT_EQ(display_.CursorCol(), 1);
}

TEST_F(Lcd, CharactersPastColumn15StayOffTheGlassInsteadOfWrapping)
{
    lcd_.SetCursor(0, 10);
    lcd_.Print("0123456789");
    EXPECT_EQ(display_.Row(0), "          012345");
    EXPECT_EQ(display_.Row(1), kBlank);
    EXPECT_EQ(display_.CursorCol(), 20);
}

TEST_F(Lcd, TheWritePositionRunsFromTheEndOfLine1ToTheStartOfLine2)
{
    lcd_.SetCursor(0, 0);
    lcd_.Print((std::string(40, 'x') + "Y").c_str());
    EXPECT_EQ(display_.Row(0), std::string(16, 'x'));
    EXPECT_EQ(display_.Row(1), "Y" + std::string(15, ' '));
    lcd_.SetCursor(1, 39);
    lcd_.Print("ZW");
    EXPECT_EQ(display_.Row(0), "W" + std::string(15, 'x'));
}

TEST_F(Lcd, SetCursorOutsideTheDisplayMemoryTakesTheNearestAddress)
{
    lcd_.SetCursor(5, 60);
    EXPECT_EQ(display_.CursorRow(), 1);
    EXPECT_EQ(display_.CursorCol(), 39);
    lcd_.SetCursor(7, 2);
    lcd_.Print("q");
    EXPECT_EQ(display_.Row(1), "  q" + std::string(13, ' '));
}

TEST_F(Lcd, ClearBlanksBothRowsAndHomesTheCursor)
{
    lcd_.SetCursor(1, 5);
    lcd_.Print("stale");
    lcd_.Clear();
    EXPECT_EQ(display_.Row(1), kBlank);
    EXPECT_EQ(display_.CursorRow(), 0);
    EXPECT_EQ(display_.CursorCol(), 0);
}

struct IntCase
{
    int         number;
    const char* shown;
};

class LcdPrintInt : public Lcd, public ::testing::WithParamInterface<IntCase>
{};

TEST_P(LcdPrintInt, PrintsTheNumberAsPercentD)
{
    lcd_.SetCursor(1, 0);
    lcd_.PrintInt(GetParam().number);
    const std::string shown = GetParam().shown;
    EXPECT_EQ(display_.Row(1), shown + std::string(16 - shown.size(), ' '));
}

INSTANTIATE_TEST_SUITE_P(Numbers, LcdPrintInt,
                         ::testing::Values(IntCase{0, "0"}, IntCase{99, "99"}, IntCase{-42, "-42"},
                                           IntCase{INT_MIN, "-2147483648"}, IntCase{INT_MAX, "2147483647"}));

TEST_F(Lcd, AWholeRedrawBetweenTwoWaitsIsOnePicture)
{
    daisy::System::Delay(10);
    ASSERT_EQ(display_.History().size(), 1u);

    lcd_.Clear();
    lcd_.SetCursor(0, 0);
    lcd_.Print("first draft");
    lcd_.SetCursor(0, 0);
    lcd_.Print("SLR");
    lcd_.SetCursor(1, 0);
    lcd_.Print("row two");
    lcd_.SetCursor(0, 2);
    daisy::System::Delay(25);

    const auto& history = display_.History();
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[1].frame, 10u * 48u);
    EXPECT_EQ(history[1].row[0], "SLRst draft     ");
    EXPECT_EQ(history[1].row[1], "row two         ");
    EXPECT_EQ(history[1].cursor_row, 0);
    EXPECT_EQ(history[1].cursor_col, 2);
    EXPECT_TRUE(history[1].cursor_on);
}

TEST_F(Lcd, ARedrawOfTheSamePictureAddsNothing)
{
    lcd_.Print("same");
    daisy::System::Delay(25);
    lcd_.Clear();
    lcd_.Print("same");
    daisy::System::Delay(25);
    lcd_.SetCursor(0, 0);
    daisy::System::Delay(25);

    const auto& history = display_.History();
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history[0].row[0], "same            ");
    EXPECT_EQ(history[0].frame, 0u);
    EXPECT_EQ(history[1].frame, 50u * 48u) << "only the cursor moved";
    EXPECT_EQ(history[1].cursor_col, 0);
}
}  // namespace
