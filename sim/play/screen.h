// The terminal's picture of the unit: the 16x2 display in a box as a person sees it,
// with the cursor's cell marked, and a status line under it.
#pragma once

#include <string>

#include "play/panel_snapshot.h"

namespace huxsim
{
// The box, one line each. `highlight`: the cursor's cell in reverse video (blinking
// when the display blinks it), for a terminal; otherwise plain text with the
// cursor's position written beside the box, for a file or a pipe.
std::string PanelPicture(const PanelSnapshot& panel, bool highlight);
// Simulated time, the audio interrupt's load, the last note and the keys' octave;
// the sound card's underruns when there were any.
std::string StatusLine(const PanelSnapshot& panel);
// "C4" for MIDI note 60.
std::string NoteName(int note);

// What the keys do, under the status: two lines that fit an 80-column terminal.
constexpr const char* kKeysHelp =
    "arrows: Left Right Up Down   Enter or space: Select   q: quit\n"
    "a w s e d f t g y h u j k: notes from C   z x: octave down, up";
}  // namespace huxsim
