// Model of an HD44780 controller driving a 16x2 display: its display memory, the
// write position, the cursor and how it is shown, and a history of what a person saw.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

namespace host
{
struct DisplayFrame
{
    uint64_t    frame;  // simulated time at which this picture appeared
    std::string row[2]; // 16 characters each, as seen
    uint8_t     cursor_row;
    uint8_t     cursor_col;
    bool        cursor_on;
    bool        cursor_blink;
};

class Display
{
  public:
    static Display& Get();

    // What is on the glass now.
    std::string Row(int row) const;
    uint8_t     CursorRow() const;
    uint8_t     CursorCol() const;
    bool        CursorOn() const;
    bool        CursorBlink() const;
    bool        Initialised() const;
    // Every distinct picture shown since power-on, oldest first.
    const std::vector<DisplayFrame>& History() const;
};
} // namespace host
