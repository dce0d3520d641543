// rand() and srand() as the board's C library (newlib, as the arm-none-eabi toolchain
// ships it) computes them, in place of the host C library's. The firmware's slicer
// and stepped modulators draw from rand(), so with the host's own generator (glibc's,
// an additive feedback generator) the host would play different slices than the board
// and the Cortex-M7 target do from the same inputs.
#include <stdint.h>
#include <stdlib.h>

namespace
{
// newlib's state starts at 1, as after srand(1).
uint64_t next_value = 1;
}  // namespace

extern "C" void srand(unsigned int seed)
{
    next_value = seed;
}

// A 64-bit linear congruential generator; the result is bits 32-62 of the new state.
extern "C" int rand(void)
{
    next_value = next_value * 6364136223846793005ULL + 1;
    return static_cast<int>((next_value >> 32) & RAND_MAX);
}
