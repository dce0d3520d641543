// Drawing the progress bar.
#include "cli/progress_bar.h"

#include <stdio.h>
#include <unistd.h>

#include <algorithm>

namespace huxsim
{
namespace
{
constexpr int  kWidth       = 40;
constexpr auto kShowAfter   = std::chrono::seconds(1);
constexpr auto kRedrawEvery = std::chrono::milliseconds(100);
}  // namespace

ProgressBar::ProgressBar(double total_seconds)
    : total_seconds_(total_seconds), started_(std::chrono::steady_clock::now())
{}

void ProgressBar::Update(double simulated_seconds)
{
    const auto now = std::chrono::steady_clock::now();
    if(now - started_ < kShowAfter || (drawn_ && now - last_draw_ < kRedrawEvery))
        return;
    last_draw_          = now;
    drawn_              = true;
    const double share  = std::clamp(simulated_seconds / total_seconds_, 0.0, 1.0);
    const int    filled = static_cast<int>(share * kWidth);
    fprintf(stderr, "\r[%.*s%*s] %3d%%  %.1f / %.1f s", filled, "########################################",
            kWidth - filled, "", static_cast<int>(share * 100.0), simulated_seconds, total_seconds_);
    fflush(stderr);
}

void ProgressBar::Finish()
{
    if(drawn_)
        fprintf(stderr, "\r%*s\r", kWidth + 30, "");
}

bool ProgressWanted(double total_seconds)
{
    return total_seconds > 1.0 && isatty(STDERR_FILENO);
}
}  // namespace huxsim
