// Finding presets: the folders, the files in them, their descriptions.
#include "presets/preset_library.h"

#include <limits.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include <nlohmann/json.hpp>

#ifdef __APPLE__
#include <mach-o/dyld.h>
#endif

#include "cli/nearest_name.h"
#include "cli/sim_error.h"
#include "formats/file_io.h"
#include "world/flash_location.h"

namespace huxsim
{
namespace
{
namespace fs = std::filesystem;

constexpr const char* kExtension = ".json";

// The running program's own file, to find what was installed beside it.
fs::path ProgramPath()
{
#ifdef __APPLE__
    char     path[PATH_MAX];
    uint32_t size = sizeof path;
    if(_NSGetExecutablePath(path, &size) == 0)
        return fs::weakly_canonical(path);
    return {};
#else
    std::error_code error;
    const fs::path  path = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::path() : path;
#endif
}

std::string DescriptionOf(const std::string& path)
{
    try
    {
        const nlohmann::json patch = nlohmann::json::parse(ReadFileText(path));
        if(patch.is_object() && patch.contains("description") && patch["description"].is_string())
            return patch["description"].get<std::string>();
    }
    catch(const std::exception&)
    {
        return "(not a readable patch file)";
    }
    return "";
}
}  // namespace

std::vector<std::string> PresetFolders()
{
    std::vector<std::string> folders;
    try
    {
        folders.push_back((fs::path(DefaultFlashPath()).parent_path() / "presets").string());
    }
    catch(const SimError&)
    {
        // Without a home there is no folder of the user's own.
    }
    const fs::path program = ProgramPath();
    if(!program.empty())
        folders.push_back((program.parent_path().parent_path() / "share" / "huxsim" / "presets").string());
    return folders;
}

std::vector<Preset> ListPresets()
{
    std::map<std::string, Preset> found;
    for(const std::string& folder : PresetFolders())
    {
        std::error_code error;
        for(const fs::directory_entry& entry : fs::directory_iterator(folder, error))
        {
            const fs::path& path = entry.path();
            if(path.extension() != kExtension || found.count(path.stem().string()))
                continue;
            found[path.stem().string()] = {path.stem().string(), path.string(), DescriptionOf(path.string())};
        }
    }
    std::vector<Preset> presets;
    for(auto& [name, preset] : found)
        presets.push_back(std::move(preset));
    return presets;
}

std::string PresetPath(const std::string& name)
{
    const std::vector<Preset> presets = ListPresets();
    for(const Preset& preset : presets)
        if(preset.name == name)
            return preset.path;
    std::string              message = "no preset named \"" + name + "\"";
    std::vector<std::string> names;
    for(const Preset& preset : presets)
        names.push_back(preset.name);
    if(const std::optional<std::string> nearest = NearestName(name, names))
        message += "; did you mean \"" + *nearest + "\"?";
    throw SimError(message + " (huxsim patch list shows them all)");
}

std::string PresetListing()
{
    const std::vector<Preset> presets = ListPresets();
    if(presets.empty())
    {
        std::string text = "no presets found; huxsim looks in:\n";
        for(const std::string& folder : PresetFolders())
            text += "  " + folder + "\n";
        return text;
    }
    size_t width = 0;
    for(const Preset& preset : presets)
        width = std::max(width, preset.name.size());
    std::string text;
    for(const Preset& preset : presets)
        text += preset.name + std::string(width + 2 - preset.name.size(), ' ') + preset.description + "\n";
    return text;
}
}  // namespace huxsim
