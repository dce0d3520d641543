// Front-panel fixture: the engine powered up as main does it, the display driver and the
// panel initialised, and presses fed through the button ladder as the control loop
// feeds them, one loop pass at a time on the simulated clock.
#pragma once

#include <gtest/gtest.h>
#include <stdint.h>
#include <string.h>

#include <ostream>
#include <string>

#include "main.h"
#include "ui.h"

namespace ui_test
{
// Button codes as the panel decodes them.
constexpr uint8_t kNone   = 0;
constexpr uint8_t kUp     = 1;
constexpr uint8_t kDown   = 2;
constexpr uint8_t kLeft   = 3;
constexpr uint8_t kRight  = 4;
constexpr uint8_t kSelect = 5;

// Page numbers.
constexpr uint8_t kMainPage      = 1;
constexpr uint8_t kLevelsPage    = 5;
constexpr uint8_t kFilterPage    = 10;
constexpr uint8_t kOverdrivePage = 11;
constexpr uint8_t kDecimatorPage = 12;
constexpr uint8_t kAdsrPage      = 13;
constexpr uint8_t kDelayPage     = 14;
constexpr uint8_t kReverbPage    = 15;
constexpr uint8_t kChorusPage    = 16;
constexpr uint8_t kOscPage       = 18;
constexpr uint8_t kPanPage       = 19;
constexpr uint8_t kSystemPage    = 20;
constexpr uint8_t kMonitorPage   = 21;
constexpr uint8_t kLfoPage       = 30;
constexpr uint8_t kCvPage        = 31;
constexpr uint8_t kOutputsPage   = 32;
constexpr uint8_t kSmPage        = 33;
constexpr uint8_t kSmSeqPage     = 34;
constexpr uint8_t kSmGateLenPage = 35;
constexpr uint8_t kEgPage        = 36;
constexpr uint8_t kSlicerPage    = 37;

constexpr float kSampleRate = 48000.0f;

// A ladder reading in the middle of a button's band; kNone rests high.
float LadderReading(uint8_t aButton);

class FrontPanel : public ::testing::Test
{
  protected:
    void SetUp() override;

    // One control-loop pass with the button held, 60 ms after the previous pass, so the
    // press is never inside the 50 ms repeat guard.
    void Press(uint8_t aButton);
    // One control-loop pass with no button held.
    void Release();
    // A press that acts with multiplier aMult, as after a long hold of that button.
    void PressWithMult(uint8_t aButton, uint32_t aMult);
    // Shows a page as if it had just been opened for instance aInstance (LFO, EG, CV
    // input or stepped modulator), with the item at (aRow, aCol) selected.
    void ShowPage(uint8_t aPage, uint8_t aInstance = 0, uint8_t aRow = 0, uint8_t aCol = 0);
    // Rewrites the display from the current state.
    void Redraw();

    // What the display shows.
    static std::string Row(int aRow);
    static std::string Field(int aRow, int aCol, int aWidth);
    static int         CursorRow();
    static int         CursorCol();

    daisy::LcdHD44780 lcd;
    OscUI             ui;
};

// A step taken in double precision: the float widened, the double step added, the sum
// rounded back to float. Single-precision steps are written out as float sums.
constexpr float Dbl(float aValue, double aStep)
{
    return (float)((double)aValue + aStep);
}

// A value edit: the item at (row, col) of a page, a start value, one press with a
// multiplier, the value that must result.
template <typename T>
struct EditCase
{
    const char* name;
    uint8_t     page, instance, row, col;
    T*          field;
    T           start;
    uint32_t    mult;
    uint8_t     button;
    T           expected;
};

// What a page shows at given columns once arrange() has set up the settings.
struct DisplayCase
{
    const char* name;
    uint8_t     page, instance;
    void (*arrange)();
    int         row, col;
    const char* text;
};

template <typename Case>
class FrontPanelWith : public FrontPanel, public ::testing::WithParamInterface<Case>
{
  protected:
    template <typename T>
    void RunEdit(const EditCase<T>& c)
    {
        ShowPage(c.page, c.instance, c.row, c.col);
        *c.field = c.start;
        PressWithMult(c.button, c.mult);
        EXPECT_EQ(*c.field, c.expected);
        EXPECT_EQ(ui.uiMode, c.page) << "an edit stays on its page";
        EXPECT_EQ(ui.uiSubRow, c.row) << "an edit keeps the cursor";
        EXPECT_EQ(ui.uiSubCol, c.col) << "an edit keeps the cursor";
    }

    void RunDisplay(const DisplayCase& c)
    {
        ShowPage(c.page, c.instance);
        c.arrange();
        Redraw();
        EXPECT_EQ(Field(c.row, c.col, (int)strlen(c.text)), c.text)
            << "row " << c.row << ": \"" << Row(c.row) << "\"";
    }
};

// Cases print as their names in failure messages and test listings. Test files bring
// this into the namespace of their own case types with a using-declaration.
template <typename Case>
auto operator<<(std::ostream& aStream, const Case& aCase) -> decltype((void)aCase.name, aStream)
{
    return aStream << aCase.name;
}

// Test names from the cases' own names.
struct CaseName
{
    template <typename Param>
    std::string operator()(const ::testing::TestParamInfo<Param>& info) const
    {
        return info.param.name;
    }
};
}  // namespace ui_test
