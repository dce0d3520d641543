// The world of a render, as the Cortex-M7 image reads it: the inputs the host's world
// produces over time (pin voltages, the upload button, MIDI bytes), the codec's input
// and the flash, written to the files of world_records.h. The host's world, set up as
// for a host render, is the one place that decides what the board's inputs do.
#pragma once

#include <stdint.h>

#include <string>

#include "world/audio_input.h"

namespace huxsim
{
// Steps the host's world (host::World, with its events and curves) through every block
// boundary up to its stop time and writes what the board's pins and MIDI line see into
// `directory`, with the audio input and the flash as they stand. `wake_delay` is the
// phase of the control loop against the audio interrupt, in instructions.
void WriteM7WorldFiles(const std::string& directory, const AudioInput& audio, uint32_t wake_delay);
}  // namespace huxsim
