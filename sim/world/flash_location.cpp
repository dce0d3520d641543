// The default flash file's place, after the XDG base directory rules.
#include "world/flash_location.h"

#include <stdlib.h>

#include <filesystem>
#include <system_error>

#include "cli/sim_error.h"

namespace huxsim
{
std::string DefaultFlashPath()
{
    const char* data_home = getenv("XDG_DATA_HOME");
    // The rules ignore a relative XDG_DATA_HOME.
    if(data_home != nullptr && data_home[0] == '/')
        return std::string(data_home) + "/huxsim/flash.bin";
    const char* home = getenv("HOME");
    if(home == nullptr || home[0] == '\0')
        throw SimError("neither XDG_DATA_HOME nor HOME is set; choose a flash file with --flash PATH");
    return std::string(home) + "/.local/share/huxsim/flash.bin";
}

void CreateParentDirectories(const std::string& path)
{
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    std::error_code             error;
    if(!parent.empty())
        std::filesystem::create_directories(parent, error);
    if(error)
        throw SimError(parent.string() + ": cannot create the directory (" + error.message() + ")");
}
}  // namespace huxsim
