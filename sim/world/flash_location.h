// Where the simulated flash is kept between runs: a file in the user's data
// directory, so a save on the simulated unit is still there next time.
#pragma once

#include <string>

namespace huxsim
{
// $XDG_DATA_HOME/huxsim/flash.bin, or ~/.local/share/huxsim/flash.bin.
std::string DefaultFlashPath();
// Creates the directories above `path` that do not exist yet.
void CreateParentDirectories(const std::string& path);
}  // namespace huxsim
