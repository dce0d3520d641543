// Ctrl-C and SIGTERM during a run that writes files: the signal is noted, the run
// stops at its next check, and the pending output files are removed on the way out
// (their destructors run), instead of the process dying with them half written.
#pragma once

#include <stdexcept>

namespace huxsim
{
// The run was stopped by `signal`; the program ends with status 128 + signal.
class Interrupted : public std::runtime_error
{
  public:
    explicit Interrupted(int signal);
    int signal;
};

// While one exists, SIGINT and SIGTERM are noted instead of ending the process.
class InterruptionGuard
{
  public:
    InterruptionGuard();
    ~InterruptionGuard();
    InterruptionGuard(const InterruptionGuard&)            = delete;
    InterruptionGuard& operator=(const InterruptionGuard&) = delete;
};

// Throws Interrupted once a noted signal has arrived; cheap enough for every block.
void ThrowIfInterrupted();
}  // namespace huxsim
