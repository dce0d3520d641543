// The profile image: one engine case of engine_cases.h, a warm-up, then the blocks the
// profiler counts, bracketed by two calls of ProfileMark, whose address the profiler
// looks up. The case is chosen at build time (HUX_PROFILE_CASE), one image per case.
#include "engine_cases.h"

namespace
{
constexpr int kWarmUpBlocks  = 50;
constexpr int kCountedBlocks = 100;

float in[2 * engine_cases::kFrames];
float out[2 * engine_cases::kFrames];

void RunBlocks(int count)
{
    for(int i = 0; i < count; ++i)
        AudioCallback(in, out, 2 * engine_cases::kFrames);
}
}  // namespace

// Kept as a call of its own: the profiler starts and stops counting where it runs.
extern "C" [[gnu::noinline]] void ProfileMark()
{
    __asm__ volatile("" ::: "memory");
}

int main()
{
    void (*const set_ups[])() = {engine_cases::PowerUp, engine_cases::EveryStageOn,
                                 engine_cases::EveryStageOnAndModulated};
    set_ups[HUX_PROFILE_CASE]();
    engine_cases::FillNoise(in, 2 * engine_cases::kFrames);
    RunBlocks(kWarmUpBlocks);
    ProfileMark();
    RunBlocks(kCountedBlocks);
    ProfileMark();
    return 0;
}
