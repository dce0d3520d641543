#include "support_bench.h"

#include "host/clock.h"
#include "host/dac.h"
#include "host/world.h"

namespace
{
// The loop waits 500 ms after each pass; looking 1 ms after a pass catches it well
// before the next, and stopping halfway through the wait ends the run between two.
constexpr uint64_t kProbeFrames = host::kBlockFrames;
constexpr uint64_t kStopDelay   = 250 * host::kBlockFrames;

void Probe(int passes, const std::function<void(int)>& between, int seen)
{
    const int done = static_cast<int>(StaircaseCodes().size());
    if(done > seen)
    {
        between(done);
        seen = done;
    }
    host::World&   world = host::World::Get();
    const uint64_t now   = host::Clock::Frames();
    if(done >= passes)
    {
        world.StopAtFrame(now + kStopDelay);
        return;
    }
    world.At(now + kProbeFrames, [=] { Probe(passes, between, seen); });
}
}  // namespace

std::vector<uint16_t> StaircaseCodes()
{
    std::vector<uint16_t> codes;
    bool                  bring_up_write = true;
    for(const host::DacWrite& write : host::Dac::Get().Writes())
    {
        if(write.channel != 0)
            continue;
        if(!bring_up_write)
            codes.push_back(write.code);
        bring_up_write = false;
    }
    return codes;
}

host::RunEnded RunPasses(int passes, const std::function<void(int done)>& between)
{
    between(0);
    host::World::Get().At(0, [=] { Probe(passes, between, 0); });
    return host::RunFirmware(firmware_main);
}
