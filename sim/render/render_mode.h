// `render`: the firmware on the simulated board, offline and as fast as the machine
// allows, fed from files and built-in signals, its outputs written to files.
#pragma once

#include <CLI/CLI.hpp>

#include "render/render_options.h"

namespace huxsim
{
class RenderMode
{
  public:
    // Adds the `render` command to `app` with the options `image` takes.
    RenderMode(CLI::App& app, FirmwareImage image);
    bool Selected() const;
    // Runs `firmware_main` (the image's main) and writes the outputs; returns the exit
    // status.
    int Run(int (*firmware_main)()) const;

  private:
    CLI::App*     render_;
    RenderOptions options_;
    int           bits_ = 32;
};
}  // namespace huxsim
