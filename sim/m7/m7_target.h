// `--target m7`: a render's firmware run as a bare-metal Cortex-M7 image on QEMU's
// mps2-an500 model instead of on the host's simulated MCU, with the same world.
#pragma once

#include <stdint.h>

#include <string>

#include "m7/m7_replay.h"

namespace huxsim
{
// The image's folder as the m7 preset builds it.
std::string DefaultM7ImageDirectory();

// Runs `image` on QEMU (qemu-system-arm from PATH) in the world the host's models are
// set up with, then replays its outputs into them; SimError when QEMU cannot run the
// image or the image fails.
M7Run RunOnM7Target(const std::string& image, uint32_t wake_delay);

// The summary's line for the instruction counts per block.
std::string M7BlockSummary(const m7world::BlockFigures& figures);
}  // namespace huxsim
