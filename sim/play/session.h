// One play session: open the sound card and the MIDI port, set up the world, run the
// firmware on a thread of its own while the terminal shows its panel and takes keys,
// and put everything back when it ends.
#pragma once

#include "play/play_options.h"

namespace huxsim
{
// Returns the exit status; throws SimError for a bad input or a device that cannot
// be used, before the firmware runs.
int RunPlay(const PlayOptions& options, int (*firmware_main)());
}  // namespace huxsim
