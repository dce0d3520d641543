// The wall-clock pacer.
#include "play/wall_clock.h"

#include <thread>

#include "host/clock.h"

namespace huxsim
{
namespace
{
constexpr std::chrono::milliseconds kMostLag{100};
}

void WallClockPacer::WaitFor(uint64_t frame)
{
    const Clock::time_point now       = Clock::now();
    const auto              simulated = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(static_cast<double>(frame) / host::kSampleRate));
    if(!start_)
        start_ = now - simulated;
    const Clock::time_point due = *start_ + simulated;
    if(now - due > kMostLag)
        start_ = now - simulated;
    else if(due > now)
        std::this_thread::sleep_until(due);
}
}  // namespace huxsim
