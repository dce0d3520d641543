// Running any program from a test, as the shell would, with its output captured.
#pragma once

#include <string>
#include <vector>

#include "support_programs.h"

namespace guide_test
{
// Runs `argv` (the program's path first) in `dir` with standard input empty, its
// environment this one's with `environment` ("NAME=value") put over it.
sim_test::ProgramRun RunProgram(const std::vector<std::string>& argv, const std::string& dir,
                                const std::vector<std::string>& environment = {});
}  // namespace guide_test
