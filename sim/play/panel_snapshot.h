// What the terminal shows of the running board: the display's picture and a few
// figures, copied out by the board's thread for the terminal's thread to draw.
#pragma once

#include <stdint.h>

#include "host/display.h"

namespace huxsim
{
struct PanelSnapshot
{
    host::DisplayFrame display{};           // its frame is the simulated time of the snapshot
    bool               display_on = false;  // the controller has been set up
    double             load       = 0.0;    // the audio interrupt's recent host time, share of 1 ms
    double             worst_load = 0.0;    // the same, the longest block since power-on
    int                last_note  = -1;     // of the last note-on, from MIDI or the keys
    int                octave     = 0;      // of the note keys
    uint64_t           underruns  = 0;      // of the sound card
};
}  // namespace huxsim
