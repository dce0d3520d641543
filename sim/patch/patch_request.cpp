// Building the requested patch: the file, the edits one by one, the checks.
#include "patch/patch_request.h"

#include <ctype.h>
#include <stdlib.h>

#include <algorithm>
#include <set>

#include "cli/sim_error.h"
#include "patch/patch_files.h"

namespace huxsim
{
namespace
{
[[noreturn]] void BadSet(const std::string& assignment, const std::string& why)
{
    throw SimError("--set " + assignment + ": " + why);
}

// "name", "name[2]" or "name[1][3]": the name and the indexes.
std::string SplitIndexes(const std::string& assignment, const std::string& target,
                         std::vector<size_t>* indexes)
{
    const size_t bracket = target.find('[');
    std::string  rest    = bracket == std::string::npos ? "" : target.substr(bracket);
    while(!rest.empty())
    {
        const size_t close  = rest.find(']');
        const bool   digits = close != std::string::npos && close > 1
                            && std::all_of(rest.begin() + 1, rest.begin() + close,
                                           [](unsigned char c) { return isdigit(c); });
        if(rest[0] != '[' || !digits || close > 6)
            BadSet(assignment, "expected FIELD, FIELD[INDEX] or FIELD[ROW][INDEX] before the \"=\"");
        indexes->push_back(std::stoul(rest.substr(1, close - 1)));
        rest = rest.substr(close + 1);
    }
    return target.substr(0, bracket);
}

nlohmann::json ValueOf(const std::string& text)
{
    try
    {
        return nlohmann::json::parse(text);
    }
    catch(const nlohmann::json::exception&)
    {
        // Anything that is not JSON is a name, so oscWaveform=SAW needs no quotes.
        return text;
    }
}

void AddWarnings(const std::vector<std::string>& warnings, std::set<std::string>& told, std::ostream& notes)
{
    for(const std::string& warning : warnings)
        if(told.insert(warning).second)
            notes << "warning: " << warning << " (taken, as --allow-out-of-range asks)\n";
}
}  // namespace

void ApplySet(nlohmann::json& patch, const std::string& assignment)
{
    const size_t equals = assignment.find('=');
    if(equals == std::string::npos || equals == 0)
        BadSet(assignment, "expected FIELD=VALUE, as in oscFreq=220 or oscWaveform=SAW");
    std::vector<size_t> indexes;
    const std::string   name = SplitIndexes(assignment, assignment.substr(0, equals), &indexes);
    if(!patch.contains(name) || name == kPadBytesKey)
        BadSet(assignment, "unknown field \"" + name + "\"");
    nlohmann::json* target = &patch[name];
    for(size_t index : indexes)
    {
        if(!target->is_array() || index >= target->size())
            BadSet(assignment,
                   "no element " + std::to_string(index) + " there (" + name + " is "
                       + (patch[name].is_array() ? "an array of " + std::to_string(patch[name].size())
                                                 : std::string("not an array"))
                       + ")");
        target = &(*target)[index];
    }
    *target = ValueOf(assignment.substr(equals + 1));
}

std::optional<SettingsImage> LoadRequestedPatch(const PatchRequest& request, std::ostream& notes)
{
    if(!request.Any())
        return std::nullopt;
    const RangeCheck         check = request.allow_out_of_range ? RangeCheck::Warn : RangeCheck::Refuse;
    std::vector<std::string> warnings;
    std::set<std::string>    told;
    SettingsImage            image =
        request.path.empty() ? DefaultImage() : LoadPatchFile(request.path, check, &warnings);
    AddWarnings(warnings, told, notes);
    // One edit at a time, so that an error names the edit at fault.
    nlohmann::json patch = ImageToPatch(image);
    for(const std::string& assignment : request.sets)
    {
        ApplySet(patch, assignment);
        warnings.clear();
        try
        {
            image = PatchToImage(patch, check, &warnings);
        }
        catch(const PatchError& error)
        {
            BadSet(assignment, error.what());
        }
        AddWarnings(warnings, told, notes);
    }
    return image;
}
}  // namespace huxsim
