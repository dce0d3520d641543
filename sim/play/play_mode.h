// `play`: the firmware in real time, heard through the sound card, played from a MIDI
// port or the computer keyboard, its display and buttons in the terminal.
#pragma once

#include <string>

#include <CLI/CLI.hpp>

#include "play/play_options.h"

namespace huxsim
{
class PlayMode
{
  public:
    // Adds the `play` command to `app`.
    explicit PlayMode(CLI::App& app);
    bool Selected() const;
    // Runs `firmware_main` (the main image's main) until the person quits or the stop
    // time; returns the exit status.
    int Run(int (*firmware_main)()) const;

  private:
    CLI::App*   play_;
    PlayOptions options_;
    std::string audio_ = "card";
};
}  // namespace huxsim
