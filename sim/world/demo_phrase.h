// The built-in demo phrase: four bars of arpeggios at 112 beats per minute, made as a
// standard MIDI file (format 1, a tempo track and a note track with running status)
// so it takes the same road as a file from disk.
#pragma once

#include <stdint.h>

#include <vector>

namespace huxsim
{
std::vector<uint8_t> DemoPhraseFile();
}  // namespace huxsim
