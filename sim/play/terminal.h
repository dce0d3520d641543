// The terminal while play runs on it: keys arrive one by one as typed (raw mode, no
// echo, Ctrl-C as a key), the picture is drawn on a screen of its own, and all of it
// is put back as it was when play ends, however it ends.
#pragma once

#include <termios.h>

#include <string>

namespace huxsim
{
class RawTerminal
{
  public:
    // Standard input must be a terminal; SimError otherwise.
    RawTerminal();
    ~RawTerminal();
    RawTerminal(const RawTerminal&)            = delete;
    RawTerminal& operator=(const RawTerminal&) = delete;

    // Replaces what the screen shows with `lines` ("\n"-separated).
    void Draw(const std::string& lines);

  private:
    termios saved_{};
};
}  // namespace huxsim
