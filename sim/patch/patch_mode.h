// `huxsim patch`: settings as files people can read and keep in version control.
#pragma once

#include <string>

#include <CLI/CLI.hpp>

#include "patch/patch_request.h"

namespace huxsim
{
class PatchMode
{
  public:
    // Adds the `patch` command with `dump`, `build`, `diff` and `list` to `app`.
    explicit PatchMode(CLI::App& app);
    bool Selected() const;
    // Runs the chosen sub-command; returns the exit status.
    int Run() const;

  private:
    int Dump() const;
    int Build() const;
    int Diff() const;

    CLI::App*    patch_;
    CLI::App*    dump_;
    CLI::App*    build_;
    CLI::App*    diff_;
    CLI::App*    list_;
    std::string  dump_input_;
    std::string  dump_output_ = "-";
    PatchRequest build_request_;
    std::string  build_output_;
    std::string  diff_a_;
    std::string  diff_b_;
};
}  // namespace huxsim
