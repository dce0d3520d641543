// The entry shared by the simulator programs: parse the command line, run the chosen
// mode, turn errors into one message and a non-zero exit status.
#pragma once

#include <functional>
#include <string>

#include <CLI/CLI.hpp>

namespace huxsim
{
// Exit status of a run that failed (bad input, unwritable output). `patch diff`
// uses 1 for "the inputs differ", as diff does.
constexpr int kExitFailure = 2;

// Parses `argv` with `app`, then calls `run`; prints errors as "PROGRAM: error: ...".
int RunCommandLine(CLI::App& app, int argc, char** argv, const std::function<int()>& run);
}  // namespace huxsim
