// Running any program from a test, as the shell would, with its output captured.
#pragma once

#include <string>
#include <vector>

#include "support_programs.h"

namespace guide_test
{
// Runs `argv` (the program's path first) in `dir` with standard input empty.
sim_test::ProgramRun RunProgram(const std::vector<std::string>& argv, const std::string& dir);
}  // namespace guide_test
