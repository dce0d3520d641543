// Running the bench-test image on the simulated board pass by pass of its loop.
#pragma once

#include <stdint.h>

#include <functional>
#include <vector>

#include "host/run.h"

// The image's main, renamed at build time.
int firmware_main();

// The codes the loop has written to CV output 0 (DAC channel ONE), one per pass;
// the bring-up write of 0 to both channels is not among them.
std::vector<uint16_t> StaircaseCodes();

// Boots the image and lets it run `passes` passes of its loop, then stops it in
// the wait after the last one, unless it resets first. `between(done)` is called
// before the first pass (done = 0) and in the wait after each pass, while that
// pass's picture is on the display, so a script can look at the pass just done
// and set the inputs the next one will read.
host::RunEnded RunPasses(int passes, const std::function<void(int done)>& between);
