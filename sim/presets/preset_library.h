// The presets: patch files to start from, each named by its file name and carrying a
// one-line description. They are looked up by name in the user's own folder
// ($XDG_DATA_HOME/huxsim/presets) and then in the folder shipped with huxsim
// (share/huxsim/presets beside the program's bin folder, in the build tree as after
// an install).
#pragma once

#include <string>
#include <vector>

namespace huxsim
{
struct Preset
{
    std::string name;  // the file name without ".json"
    std::string path;
    std::string description;
};

// The folders searched, first to last; a name in an earlier one hides a later one.
std::vector<std::string> PresetFolders();
// Every preset, sorted by name.
std::vector<Preset> ListPresets();
// The file of preset `name`; SimError naming the nearest known preset when there is
// none of that name.
std::string PresetPath(const std::string& name);
// "name  description" lines, or a note saying where presets are looked for.
std::string PresetListing();
}  // namespace huxsim
