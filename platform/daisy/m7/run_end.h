// The end of a run on the Cortex-M7 target: the stop time, or a reset of the board.
#pragma once

#include <stdint.h>

#include "world_records.h"

namespace m7
{
// Completes the output files and ends QEMU.
[[noreturn]] void EndRun(m7world::RunEndReason why, uint32_t frame);
}  // namespace m7
