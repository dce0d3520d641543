// Button presses scheduled on the world's timeline, with a press script's tap times as
// the shortest hold and release.
#include "panel_hand.h"

#include <algorithm>

#include "formats/press_script.h"
#include "world/world_setup.h"

namespace web
{
void PanelHand::Down(host::PanelButton button, uint64_t now)
{
    // The ladder shows one button at a time: a second one waits for the first.
    if(held_ != host::PanelButton::None || button == host::PanelButton::None)
        return;
    held_      = button;
    held_from_ = std::max(now, free_from_);
    host::World::Get().At(held_from_, [button] { host::World::Get().HoldButton(button); });
}

void PanelHand::Up(host::PanelButton button, uint64_t now)
{
    if(button != held_)
        return;
    const uint64_t until = std::max(now, held_from_ + huxsim::FrameAt(huxsim::kTapHoldSeconds));
    host::World::Get().At(until, [] { host::World::Get().HoldButton(host::PanelButton::None); });
    held_      = host::PanelButton::None;
    free_from_ = until + huxsim::FrameAt(huxsim::kTapReleaseSeconds);
}
}  // namespace web
