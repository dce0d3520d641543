// One tap at a time: hold, release, then the next waiting press.
#include "play/button_taps.h"

#include "formats/press_script.h"
#include "world/world_setup.h"

namespace huxsim
{
ButtonTaps::ButtonTaps(size_t backlog) : backlog_(backlog) {}

void ButtonTaps::Press(host::PanelButton button)
{
    if(waiting_.size() < backlog_)
        waiting_.push_back(button);
}

std::optional<host::PanelButton> ButtonTaps::Update(uint64_t now)
{
    if(now < next_change_)
        return std::nullopt;
    if(held_ != host::PanelButton::None)
    {
        held_        = host::PanelButton::None;
        next_change_ = now + FrameAt(kTapReleaseSeconds);
        return held_;
    }
    if(waiting_.empty())
        return std::nullopt;
    held_ = waiting_.front();
    waiting_.pop_front();
    next_change_ = now + FrameAt(kTapHoldSeconds);
    return held_;
}
}  // namespace huxsim
