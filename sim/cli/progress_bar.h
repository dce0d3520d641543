// A progress bar on stderr for long renders: it shows once a render has taken a
// second of real time, and is redrawn at most ten times a second.
#pragma once

#include <chrono>

namespace huxsim
{
class ProgressBar
{
  public:
    explicit ProgressBar(double total_seconds);
    void Update(double simulated_seconds);
    // Clears the bar's line.
    void Finish();

  private:
    double                                total_seconds_;
    std::chrono::steady_clock::time_point started_;
    std::chrono::steady_clock::time_point last_draw_;
    bool                                  drawn_ = false;
};

// Whether a bar may be shown: stderr is a terminal and the render covers more than a
// second of simulated time.
bool ProgressWanted(double total_seconds);
}  // namespace huxsim
