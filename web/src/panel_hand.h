// A person's hand on the front-panel buttons, in simulated time. A button goes down
// when the page says so, but never before the previous press has been released long
// enough to count as a new one; it comes up when the page says so, but never before it
// has been held for one pass of the control loop. A click is therefore exactly the tap
// of a press script, and holding the mouse or a key down holds the button.
#pragma once

#include <stdint.h>

#include "host/world.h"

namespace web
{
class PanelHand
{
  public:
    void Down(host::PanelButton button, uint64_t now);
    void Up(host::PanelButton button, uint64_t now);

  private:
    host::PanelButton held_      = host::PanelButton::None;
    uint64_t          held_from_ = 0;
    uint64_t          free_from_ = 0;  // when the next press may start
};
}  // namespace web
