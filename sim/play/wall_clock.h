// Pacing by the computer's clock: simulated time is held back to real time when no
// sound card sets the pace (--audio none, and before the firmware starts its audio).
#pragma once

#include <stdint.h>

#include <chrono>
#include <optional>

namespace huxsim
{
class WallClockPacer
{
  public:
    // Sleeps until simulated `frame` is due. Frame 0 is due at the first call. A board
    // that has fallen far behind (a slow machine, a suspended one) is not let race to
    // catch up: its lag is forgiven.
    void WaitFor(uint64_t frame);

  private:
    using Clock = std::chrono::steady_clock;
    std::optional<Clock::time_point> start_;
};
}  // namespace huxsim
