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

void Clock::MoveTo(uint64_t frame)
{
    frames_now = frame;
}

void Clock::AdvanceMs(uint32_t ms)
{
    // What the firmware drew since its last wait is on the glass while time passes.
    Display::Get().RecordPicture(frames_now);
    World&         world = World::Get();
    Audio&         audio = Audio::Get();
    const uint64_t end   = frames_now + static_cast<uint64_t>(ms) * kBlockFrames;
    while(frames_now < end)
    {
        const uint64_t block_start = frames_now;
        frames_now = audio.Started() ? block_start + kBlockFrames : NextBoundaryOfInterest(end);
        world.RunDue(frames_now);
        audio.RunBlock(block_start);
        if(world.StopReached(frames_now))
            throw RunEnded{RunEnded::Why::StopTime, frames_now};
    }
}

uint64_t Clock::NextBoundaryOfInterest(uint64_t end)
{
    // Without the audio interrupt nothing happens between the world's events and the
    // stop time, so the clock goes straight to the block boundary of the next one.
    const World& world  = World::Get();
    uint64_t     target = end;
    for(uint64_t frame : {world.NextEventFrame(), world.StopFrame()})
        if(frame < target)
            target = frame;
    const uint64_t boundary = (target + kBlockFrames - 1) / kBlockFrames * kBlockFrames;
    return boundary > frames_now ? boundary : frames_now + kBlockFrames;
}
}  // namespace host
