// The simulated clock: every wait of the firmware passes here, one millisecond block
// at a time, so timed events, the audio interrupt and the stop time happen in the
// order they would on the board.
#include "clock.h"

#include "audio.h"
#include "display.h"
#include "run.h"
#include "world.h"

namespace host
{
namespace
{
uint64_t frames_now = 0;
}

uint64_t Clock::Frames()
{
    return frames_now;
}

uint32_t Clock::Millis()
{
    return static_cast<uint32_t>(frames_now / kBlockFrames);
}

double Clock::Seconds()
{
    return static_cast<double>(frames_now) / kSampleRate;
}

void Clock::AdvanceMs(uint32_t ms)
{
    // What the firmware drew since its last wait is on the glass while time passes.
    Display::Get().RecordPicture(frames_now);
    World& world = World::Get();
    for(uint32_t i = 0; i < ms; ++i)
    {
        const uint64_t block_start = frames_now;
        frames_now += kBlockFrames;
        world.RunDue(frames_now);
        Audio::Get().RunBlock(block_start);
        if(world.StopReached(frames_now))
            throw RunEnded{RunEnded::Why::StopTime, frames_now};
    }
}
} // namespace host
