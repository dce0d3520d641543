// The panel buttons from key presses. A terminal tells when a key went down but never
// when it came up, so each press becomes one tap, held and released as a press
// script's tap is; presses that come faster than the panel takes taps wait their
// turn, every one of them. A key held down is told apart by the terminal's repeats:
// the same key again and again, closer together than a person taps, for longer than
// a burst of quick taps lasts. That becomes the button held down, so the panel's own
// repeat and speed-up take over, and it is let go as soon as the repeats stop.
#pragma once

#include <stdint.h>

#include <deque>
#include <optional>

#include "host/world.h"

namespace huxsim
{
class ButtonTaps
{
  public:
    enum class Keys
    {
        Typed,     // from a terminal, where a held key repeats
        Streamed,  // from a file or a pipe: every press is a tap
    };

    // Repeats closer than this continue one run of a key...
    static constexpr double kRepeatGapSeconds = 0.12;
    // ...and a run longer than this is a key held down.
    static constexpr double kHeldAfterSeconds = 0.6;

    explicit ButtonTaps(Keys keys);

    // A press of `button` that arrived at frame `now`.
    void Press(host::PanelButton button, uint64_t now);
    // The button to hold from `now` on, when that changes.
    std::optional<host::PanelButton> Update(uint64_t now);

  private:
    void FollowRun(host::PanelButton button, uint64_t now);

    Keys                          keys_;
    std::deque<host::PanelButton> waiting_;
    host::PanelButton             held_        = host::PanelButton::None;
    uint64_t                      next_change_ = 0;  // held: its release; released: the next tap

    // The latest run of one key arriving again and again.
    host::PanelButton run_button_ = host::PanelButton::None;
    uint64_t          run_start_  = 0;
    uint64_t          run_last_   = 0;
    bool              holding_    = false;  // the run is a key held down
};
}  // namespace huxsim
