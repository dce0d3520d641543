// Booting a firmware image on the simulated MCU and ending its run.
#include "run.h"
#include "clock.h"
#include "display.h"
#include "world.h"

namespace host
{
RunEnded RunFirmware(int (*firmware_main)())
{
    World&   world = World::Get();
    RunEnded ended{RunEnded::Why::StopTime, 0};
    try
    {
        firmware_main();
        // A main that returns leaves the processor idling until the stop time, which
        // ends the run from the wait; without one the run ends here.
        while(world.HasStopTime())
            Clock::AdvanceMs(1);
        ended.frame = Clock::Frames();
    }
    catch(const RunEnded& end)
    {
        ended = end;
    }
    Display::Get().RecordPicture(Clock::Frames());
    return ended;
}
}  // namespace host
