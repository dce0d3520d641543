// The HD44780 model: display memory for two 40-character lines, of which a 16x2
// glass shows the first 16 of each, and the address counter that is the cursor.
#include "display.h"

#include <algorithm>

namespace host
{
namespace
{
bool SamePicture(const DisplayFrame& a, const DisplayFrame& b)
{
    return a.row[0] == b.row[0] && a.row[1] == b.row[1] && a.cursor_row == b.cursor_row
           && a.cursor_col == b.cursor_col && a.cursor_on == b.cursor_on && a.cursor_blink == b.cursor_blink;
}
}  // namespace

Display& Display::Get()
{
    static Display display;
    return display;
}

Display::Display()
{
    ddram_.fill(' ');
}

std::string Display::Row(int row) const
{
    if(!initialised_ || row < 0 || row >= kRows)
        return std::string(kColumns, ' ');
    const auto line = ddram_.begin() + row * kSecondLine;
    return std::string(line, line + kColumns);
}

uint8_t Display::CursorRow() const
{
    return address_ >= kSecondLine ? 1 : 0;
}

uint8_t Display::CursorCol() const
{
    return address_ % kSecondLine;
}

bool Display::CursorOn() const
{
    return initialised_ && cursor_on_;
}

bool Display::CursorBlink() const
{
    return initialised_ && cursor_blink_;
}

bool Display::Initialised() const
{
    return initialised_;
}

const std::vector<DisplayFrame>& Display::History() const
{
    return history_;
}

void Display::RecordPicture(uint64_t frame)
{
    if(!initialised_)
        return;
    DisplayFrame now = Picture(frame);
    if(history_.empty() || !SamePicture(history_.back(), now))
        history_.push_back(std::move(now));
}

DisplayFrame Display::Picture(uint64_t frame) const
{
    return {frame, {Row(0), Row(1)}, CursorRow(), CursorCol(), CursorOn(), CursorBlink()};
}

void Display::Init(bool cursor_on, bool cursor_blink)
{
    initialised_  = true;
    cursor_on_    = cursor_on;
    cursor_blink_ = cursor_blink;
    Clear();
}

void Display::Clear()
{
    if(!initialised_)
        return;
    ddram_.fill(' ');
    address_ = 0;
}

void Display::SetAddress(uint8_t row, uint8_t col)
{
    if(!initialised_)
        return;
    // Addresses outside the two lines do not exist; the nearest one is taken.
    const int line   = std::min<int>(row, kRows - 1);
    const int column = std::min<int>(col, kLineLength - 1);
    address_         = static_cast<uint8_t>(line * kSecondLine + column);
}

void Display::Write(char c)
{
    if(!initialised_)
        return;
    ddram_[address_] = c;
    // In two-line mode the counter runs from the end of line 1 to the start of line 2
    // and from the end of line 2 back to the start of line 1.
    if(CursorCol() + 1 < kLineLength)
        ++address_;
    else
        address_ = CursorRow() == 0 ? kSecondLine : 0;
}
}  // namespace host
