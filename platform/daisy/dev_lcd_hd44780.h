// HD44780-compatible character display on a 4-bit bus, 16 columns by 2 lines.
#pragma once

#include <stdint.h>

#include "daisy_core.h"

namespace daisy
{
class LcdHD44780
{
  public:
    struct Config
    {
        bool cursor_on;
        bool cursor_blink;
        Pin  rs, en, d4, d5, d6, d7;
    };

    // Clears the display and switches it on with the configured cursor.
    void Init(const Config& config);
    // Writes the characters of a NUL-terminated string from the write position on.
    void Print(const char* string);
    // Writes a number as "%d" formats it.
    void PrintInt(int number);
    // Moves the write position and the visible cursor.
    void SetCursor(uint8_t row, uint8_t col);
    void Clear();
};
}  // namespace daisy
