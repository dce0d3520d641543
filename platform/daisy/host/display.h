// Model of an HD44780 controller driving a 16x2 display: its display memory, the
// write position, the cursor and how it is shown, and a history of what a person saw.
#pragma once

#include <stdint.h>

#include <array>
#include <string>
#include <vector>

namespace host
{
struct DisplayFrame
{
    uint64_t    frame;   // simulated time at which this picture appeared
    std::string row[2];  // 16 characters each, as seen
    uint8_t     cursor_row;
    uint8_t     cursor_col;
    bool        cursor_on;
    bool        cursor_blink;
};

class Display
{
  public:
    static constexpr int kRows       = 2;
    static constexpr int kColumns    = 16;    // on the glass
    static constexpr int kLineLength = 40;    // in display memory
    static constexpr int kSecondLine = 0x40;  // display-memory address of line 2

    static Display& Get();

    // What is on the glass now (blank before the controller is initialised).
    std::string Row(int row) const;
    uint8_t     CursorRow() const;
    // The write position's column, 0-39; past 15 the cursor is off the glass.
    uint8_t CursorCol() const;
    bool    CursorOn() const;
    bool    CursorBlink() const;
    bool    Initialised() const;
    // Every distinct picture shown since power-on, oldest first.
    const std::vector<DisplayFrame>& History() const;
    // Appends the present picture to the history if it differs from the last one.
    // The clock calls this as time advances, so a redraw between two waits is one
    // picture, as a person would see it.
    void RecordPicture(uint64_t frame);

    // The controller's operations as the LCD driver issues them. Writes before the
    // controller is initialised are lost, as a display that is not set up ignores
    // its bus.
    void Init(bool cursor_on, bool cursor_blink);
    void Clear();
    void SetAddress(uint8_t row, uint8_t col);
    void Write(char c);

  private:
    Display();
    DisplayFrame Picture(uint64_t frame) const;

    std::array<char, 0x80>    ddram_;  // indexed by the 7-bit display-memory address
    uint8_t                   address_      = 0;
    bool                      initialised_  = false;
    bool                      cursor_on_    = false;
    bool                      cursor_blink_ = false;
    std::vector<DisplayFrame> history_;
};
}  // namespace host
