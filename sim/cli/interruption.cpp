// Noting SIGINT and SIGTERM, and turning them into an exception at a safe point.
#include "cli/interruption.h"

#include <signal.h>
#include <string.h>

#include <string>

namespace huxsim
{
namespace
{
volatile sig_atomic_t noted_signal = 0;

void Note(int signal)
{
    noted_signal = signal;
}

constexpr int    kSignals[] = {SIGINT, SIGTERM};
struct sigaction previous[2];
}  // namespace

Interrupted::Interrupted(int signal_number)
    : std::runtime_error(std::string("interrupted (") + strsignal(signal_number) + "); no output written"),
      signal(signal_number)
{}

InterruptionGuard::InterruptionGuard()
{
    struct sigaction action
    {};
    action.sa_handler = Note;
    sigemptyset(&action.sa_mask);
    for(int i = 0; i < 2; ++i)
        sigaction(kSignals[i], &action, &previous[i]);
}

InterruptionGuard::~InterruptionGuard()
{
    for(int i = 0; i < 2; ++i)
        sigaction(kSignals[i], &previous[i], nullptr);
}

void ThrowIfInterrupted()
{
    if(noted_signal != 0)
        throw Interrupted(noted_signal);
}
}  // namespace huxsim
