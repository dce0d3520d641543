// One render: load and check every input, set up the simulated board's world, run
// the firmware, and write the outputs only when all of it succeeded.
#pragma once

#include "render/render_options.h"

namespace huxsim
{
// Returns the exit status; throws SimError for a bad input or an unwritable output.
int RunRender(const RenderOptions& options, int (*firmware_main)());
}  // namespace huxsim
