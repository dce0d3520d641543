// Taps one after the other at the panel's pace, and held keys held.
#include "play/button_taps.h"

#include <algorithm>

#include "formats/press_script.h"
#include "world/world_setup.h"

namespace huxsim
{
ButtonTaps::ButtonTaps(Keys keys) : keys_(keys) {}

void ButtonTaps::FollowRun(host::PanelButton button, uint64_t now)
{
    const bool continues = button == run_button_ && now - run_last_ <= FrameAt(kRepeatGapSeconds);
    run_last_            = now;
    if(continues)
        return;
    run_button_ = button;
    run_start_  = now;
    holding_    = false;
}

void ButtonTaps::Press(host::PanelButton button, uint64_t now)
{
    if(keys_ == Keys::Streamed)
    {
        waiting_.push_back(button);
        return;
    }
    FollowRun(button, now);
    if(holding_)
        return;
    if(now - run_start_ < FrameAt(kHeldAfterSeconds))
    {
        waiting_.push_back(button);
        return;
    }
    // Held down: the repeats still waiting would only run on after it is let go.
    holding_ = true;
    waiting_.erase(std::remove(waiting_.begin(), waiting_.end(), button), waiting_.end());
}

std::optional<host::PanelButton> ButtonTaps::Update(uint64_t now)
{
    if(holding_ && now - run_last_ > FrameAt(kRepeatGapSeconds))
    {
        holding_    = false;
        run_button_ = host::PanelButton::None;
        if(held_ != host::PanelButton::None)
        {
            held_        = host::PanelButton::None;
            next_change_ = now + FrameAt(kTapReleaseSeconds);
            return held_;
        }
    }
    if(now < next_change_)
        return std::nullopt;
    if(holding_)
    {
        if(held_ == run_button_)
            return std::nullopt;
        held_ = run_button_;
        return held_;
    }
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
