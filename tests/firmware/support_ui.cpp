#include "support_ui.h"

#include "support_engine.h"

#include "host/clock.h"
#include "host/display.h"

namespace ui_test
{
float LadderReading(uint8_t aButton)
{
    switch(aButton)
    {
        case kRight: return 0.04f;
        case kUp: return 0.15f;
        case kDown: return 0.25f;
        case kLeft: return 0.40f;
        case kSelect: return 0.60f;
        default: return 0.90f;
    }
}

void FrontPanel::SetUp()
{
    // What power-up and main do before the control loop starts: the engine's power-up,
    // then the display and the panel.
    engine_test::PowerUpEngine();
    daisy::LcdHD44780::Config config{};
    config.cursor_on    = true;
    config.cursor_blink = false;
    lcd.Init(config);
    ui.Init(&lcd);
    uiRedraw = true;
    ui.Draw();
}

void FrontPanel::Press(uint8_t aButton)
{
    host::Clock::AdvanceMs(60);
    ui.Button(LadderReading(aButton));
    ui.Work();
    ui.Draw();
}

void FrontPanel::Release()
{
    host::Clock::AdvanceMs(25);
    ui.Button(LadderReading(kNone));
    ui.Work();
    ui.Draw();
}

void FrontPanel::PressWithMult(uint8_t aButton, uint32_t aMult)
{
    // The same button again with its repeat count just restarted: this action keeps
    // the multiplier.
    ui.buttonPrevious      = aButton;
    ui.buttonPreviousCount = 0;
    ui.buttonMult          = aMult;
    Press(aButton);
}

void FrontPanel::ShowPage(uint8_t aPage, uint8_t aInstance, uint8_t aRow, uint8_t aCol)
{
    ui.uiMode         = aPage;
    ui.uiLFO          = aInstance;
    ui.uiEG           = aInstance;
    ui.uiCV           = aInstance;
    ui.uiSM           = aInstance;
    ui.uiSubRow       = aRow;
    ui.uiSubCol       = aCol;
    ui.uiSubRowOffset = 0;
    Redraw();
}

void FrontPanel::Redraw()
{
    uiRedraw = true;
    ui.Draw();
}

std::string FrontPanel::Row(int aRow)
{
    return host::Display::Get().Row(aRow);
}

std::string FrontPanel::Field(int aRow, int aCol, int aWidth)
{
    return Row(aRow).substr(aCol, aWidth);
}

int FrontPanel::CursorRow()
{
    return host::Display::Get().CursorRow();
}

int FrontPanel::CursorCol()
{
    return host::Display::Get().CursorCol();
}
}  // namespace ui_test
