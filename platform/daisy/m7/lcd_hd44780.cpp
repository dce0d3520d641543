// daisy::LcdHD44780 on the Cortex-M7 target: the driver's commands and characters
// logged for the host's display controller model, which shows what they draw.
#include "dev_lcd_hd44780.h"

#include <stdio.h>

#include "board_time.h"
#include "event_log.h"

namespace daisy
{
void LcdHD44780::Init(const Config& config)
{
    m7::LogEvent(m7::Frames(), m7world::kLcdInit, config.cursor_on ? 1 : 0, config.cursor_blink ? 1 : 0);
}

void LcdHD44780::Print(const char* string)
{
    for(const char* c = string; *c != '\0'; ++c)
        m7::LogEvent(m7::Frames(), m7world::kLcdChar, static_cast<uint8_t>(*c), 0);
}

void LcdHD44780::PrintInt(int number)
{
    char text[12];  // "-2147483648" and its terminator
    snprintf(text, sizeof text, "%d", number);
    Print(text);
}

void LcdHD44780::SetCursor(uint8_t row, uint8_t col)
{
    m7::LogEvent(m7::Frames(), m7world::kLcdCursor, row, col);
}

void LcdHD44780::Clear()
{
    m7::LogEvent(m7::Frames(), m7world::kLcdClear, 0, 0);
}
}  // namespace daisy
