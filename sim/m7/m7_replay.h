// What the Cortex-M7 image did, read back from its output files into the host's
// models (DAC, GPIO, display, flash) and the audio sink, so that the render's outputs
// are written by the same code as after a host run.
#pragma once

#include <stdint.h>

#include <string>

#include "host/run.h"
#include "m7/world_records.h"

namespace huxsim
{
struct M7Run
{
    host::RunEnded        ended;
    m7world::BlockFigures blocks;
};

// Replays `directory`'s events and audio; SimError when they are damaged or incomplete.
M7Run ReplayM7Outputs(const std::string& directory);
}  // namespace huxsim
