// Silences standard error for a while. The sound and MIDI libraries print their probing
// of every driver there (and so does ALSA's own library); what matters of it comes
// back in their errors, which the simulator reports in one line of its own.
#pragma once

namespace huxsim
{
class QuietStderr
{
  public:
    QuietStderr();
    ~QuietStderr();
    QuietStderr(const QuietStderr&)            = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

  private:
    int saved_ = -1;
};
}  // namespace huxsim
