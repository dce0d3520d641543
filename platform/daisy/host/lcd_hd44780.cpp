// daisy::LcdHD44780 over the display model: the driver's calls become the
// controller's commands and data writes.
#include "dev_lcd_hd44780.h"

#include <cstdio>

#include "display.h"

namespace daisy
{
void LcdHD44780::Init(const Config& config)
{
    host::Display::Get().Init(config.cursor_on, config.cursor_blink);
}

void LcdHD44780::Print(const char* string)
{
    for(const char* c = string; *c != '\0'; ++c)
        host::Display::Get().Write(*c);
}

void LcdHD44780::PrintInt(int number)
{
    char text[12];  // "-2147483648" and its terminator
    std::snprintf(text, sizeof text, "%d", number);
    Print(text);
}

void LcdHD44780::SetCursor(uint8_t row, uint8_t col)
{
    host::Display::Get().SetAddress(row, col);
}

void LcdHD44780::Clear()
{
    host::Display::Get().Clear();
}
}  // namespace daisy
