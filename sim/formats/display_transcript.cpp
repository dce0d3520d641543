// Formatting the display history.
#include "formats/display_transcript.h"

#include <stdio.h>

#include "host/clock.h"

namespace huxsim
{
// The controller's character set beyond ASCII is not what a terminal shows.
std::string VisibleRow(const std::string& row)
{
    std::string shown = row;
    for(char& c : shown)
        if(c < 0x20 || c > 0x7E)
            c = '?';
    return shown;
}

std::string DisplayTranscript(const std::vector<host::DisplayFrame>& frames)
{
    std::string text;
    char        time[32];
    for(const host::DisplayFrame& frame : frames)
    {
        snprintf(time, sizeof time, "%8.3f s  ", static_cast<double>(frame.frame) / host::kSampleRate);
        std::string cursor = "cursor hidden";
        if(frame.cursor_on)
            cursor = "cursor " + std::to_string(frame.cursor_row) + "," + std::to_string(frame.cursor_col)
                     + (frame.cursor_blink ? " blinking" : "");
        text += time + ("|" + VisibleRow(frame.row[0]) + "|  " + cursor + "\n");
        text += std::string(12, ' ') + "|" + VisibleRow(frame.row[1]) + "|\n";
    }
    return text;
}
}  // namespace huxsim
