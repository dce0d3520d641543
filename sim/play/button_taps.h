// The panel buttons from key presses: a terminal tells when a key went down but never
// when it came up, so each press becomes one tap, held and released as a press
// script's tap is, and presses that come faster than taps wait their turn.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <deque>
#include <optional>

#include "host/world.h"

namespace huxsim
{
class ButtonTaps
{
  public:
    // At most `backlog` presses wait for their tap; more are dropped, so a key held
    // down (the terminal repeats it) taps at the panel's own pace and stops soon after
    // it is let go.
    explicit ButtonTaps(size_t backlog);

    void Press(host::PanelButton button);
    // The button to hold from `now` on, when that changes.
    std::optional<host::PanelButton> Update(uint64_t now);

  private:
    size_t                        backlog_;
    std::deque<host::PanelButton> waiting_;
    host::PanelButton             held_        = host::PanelButton::None;
    uint64_t                      next_change_ = 0;  // held: its release; released: the next tap
};
}  // namespace huxsim
