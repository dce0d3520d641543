// A progress bar on stderr for long renders, redrawn at most ten times a second of
// real time.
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
    std::chrono::steady_clock::time_point last_draw_;
    bool                                  drawn_ = false;
};

// Whether a bar is worth showing: stderr is a terminal and the run is longer than
// a second.
bool ProgressWanted(double total_seconds);
} // namespace huxsim
