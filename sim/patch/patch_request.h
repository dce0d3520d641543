// A patch as a mode's command line asks for it: a patch file, or the power-on
// settings, with --set edits on top, checked against what the panel can set.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "patch/patch_codec.h"

namespace huxsim
{
struct PatchRequest
{
    std::string              path;  // empty: start from the power-on settings
    std::vector<std::string> sets;  // "FIELD=VALUE", "FIELD[i]=VALUE" or "FIELD[row][i]=VALUE"
    bool                     allow_out_of_range = false;

    bool Any() const { return !path.empty() || !sets.empty(); }
};

// The image; none when the request names neither a file nor an edit. Values beyond
// the panel's limits are errors, or with allow_out_of_range warnings on `notes`.
std::optional<SettingsImage> LoadRequestedPatch(const PatchRequest& request, std::ostream& notes);

// One edit applied to a patch (as ImageToPatch gives it, every key present); VALUE is
// JSON (a number, true, false, [...]) or else a name, as in oscWaveform=SAW.
void ApplySet(nlohmann::json& patch, const std::string& assignment);
}  // namespace huxsim
