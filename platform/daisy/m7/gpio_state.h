// What the reset needs to know of the pins: how long one has driven high.
#pragma once

#include <stdint.h>

#include "daisy_core.h"

namespace m7
{
// Frames up to `now_frame` for which `pin` has been an output driving high; 0 if not.
uint32_t HighOutputFrames(daisy::Pin pin, uint32_t now_frame);
}  // namespace m7
