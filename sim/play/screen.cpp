// Formatting the panel for the terminal.
#include "play/screen.h"

#include <stdio.h>

#include "formats/display_transcript.h"
#include "host/clock.h"

namespace huxsim
{
namespace
{
constexpr const char* kReverse = "\x1b[7m";
constexpr const char* kBlink   = "\x1b[5m";
constexpr const char* kPlain   = "\x1b[0m";

const std::string kEdge = "+" + std::string(host::Display::kColumns, '-') + "+";

bool CursorVisible(const PanelSnapshot& panel)
{
    const host::DisplayFrame& d = panel.display;
    return panel.display_on && (d.cursor_on || d.cursor_blink) && d.cursor_col < host::Display::kColumns;
}

// As the display transcript writes it.
std::string CursorText(const PanelSnapshot& panel)
{
    const host::DisplayFrame& d = panel.display;
    if(!panel.display_on || !d.cursor_on)
        return "cursor hidden";
    return "cursor " + std::to_string(d.cursor_row) + "," + std::to_string(d.cursor_col)
           + (d.cursor_blink ? " blinking" : "");
}

std::string HighlightedRow(const PanelSnapshot& panel, int row)
{
    const std::string         text = VisibleRow(panel.display.row[row]);
    const host::DisplayFrame& d    = panel.display;
    if(!CursorVisible(panel) || d.cursor_row != row)
        return text;
    const std::string mark = std::string(kReverse) + (d.cursor_blink ? kBlink : "");
    return text.substr(0, d.cursor_col) + mark + text[d.cursor_col] + kPlain + text.substr(d.cursor_col + 1);
}
}  // namespace

std::string PanelPicture(const PanelSnapshot& panel, bool highlight)
{
    std::string picture = kEdge + "\n";
    for(int row = 0; row < host::Display::kRows; ++row)
    {
        picture += "|" + (highlight ? HighlightedRow(panel, row) : VisibleRow(panel.display.row[row])) + "|";
        if(!highlight && row == 0)
            picture += "  " + CursorText(panel);
        picture += "\n";
    }
    return picture + kEdge + "\n";
}

std::string StatusLine(const PanelSnapshot& panel)
{
    char line[160];
    snprintf(line, sizeof line, "%9.3f s   load %.1f %% (worst %.1f %%)   note %s   octave %d",
             static_cast<double>(panel.display.frame) / host::kSampleRate, 100.0 * panel.load,
             100.0 * panel.worst_load, panel.last_note < 0 ? "-" : NoteName(panel.last_note).c_str(),
             panel.octave);
    std::string status = line;
    if(panel.underruns > 0)
        status += "   underruns " + std::to_string(panel.underruns);
    return status;
}

std::string NoteName(int note)
{
    static const char* const kNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    return kNames[note % 12] + std::to_string(note / 12 - 1);
}
}  // namespace huxsim
