// Reading patches and images from files.
#include "patch/patch_files.h"

#include <ctype.h>
#include <string.h>

#include <algorithm>

#include "formats/file_io.h"
#include "cli/sim_error.h"

namespace huxsim
{
namespace
{
bool LooksLikeJson(const std::vector<uint8_t>& bytes)
{
    for(uint8_t byte : bytes)
        if(!isspace(byte))
            return byte == '{';
    return false;
}

// A preset carries a name, a one-line description and notes (lines of text) for
// people; none of them is part of the settings record.
nlohmann::json WithoutPresetKeys(nlohmann::json patch)
{
    if(!patch.is_object())
        return patch;
    for(const char* key : {"name", "description"})
        if(patch.contains(key))
        {
            if(!patch[key].is_string())
                throw PatchError(std::string(key) + ": must be a string");
            patch.erase(key);
        }
    if(patch.contains("notes"))
    {
        const nlohmann::json& notes = patch["notes"];
        if(!notes.is_array() || !std::all_of(notes.begin(), notes.end(), [](const nlohmann::json& line) {
               return line.is_string();
           }))
            throw PatchError("notes: must be an array of strings (lines of text)");
        patch.erase("notes");
    }
    return patch;
}

SettingsImage PatchFromText(const std::string& path, const std::string& text)
{
    nlohmann::json patch;
    try
    {
        patch = nlohmann::json::parse(text);
    }
    catch(const nlohmann::json::parse_error& error)
    {
        throw SimError(path + ": not valid JSON: " + error.what());
    }
    try
    {
        return PatchToImage(WithoutPresetKeys(patch));
    }
    catch(const PatchError& error)
    {
        throw SimError(path + ": " + error.what());
    }
}

std::string FieldText(const nlohmann::ordered_json& value)
{
    if(!value.is_array() || value.empty() || !value[0].is_array())
        return value.dump();
    std::string text = "[\n";
    for(size_t row = 0; row < value.size(); ++row)
        text += "    " + value[row].dump() + (row + 1 < value.size() ? ",\n" : "\n");
    return text + "  ]";
}

SettingsImage ImageFromBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    if(bytes.size() < kRecordSize)
        throw SimError(path + ": too short for a settings image (" + std::to_string(bytes.size())
                       + " bytes, the record has " + std::to_string(kRecordSize) + ")");
    SettingsImage image;
    memcpy(image.data(), bytes.data(), kRecordSize);
    return image;
}
}  // namespace

SettingsImage LoadPatchFile(const std::string& path)
{
    return PatchFromText(path, ReadFileText(path));
}

SettingsImage LoadImageFile(const std::string& path)
{
    return ImageFromBytes(path, ReadFileBytes(path));
}

SettingsImage LoadPatchOrImage(const std::string& path)
{
    const std::vector<uint8_t> bytes = ReadFileBytes(path);
    if(LooksLikeJson(bytes))
        return PatchFromText(path, std::string(bytes.begin(), bytes.end()));
    return ImageFromBytes(path, bytes);
}

std::string PatchText(const SettingsImage& image, const std::string& source_name)
{
    if(image[0] == 0xFF)
        throw SimError(source_name + ": holds no saved settings (first byte 0xff: erased flash)");
    if(image[0] != kSettingsVersion)
        throw SimError(source_name + ": holds no saved settings of version "
                       + std::to_string(kSettingsVersion) + " (its first byte is " + std::to_string(image[0])
                       + ")");
    nlohmann::ordered_json patch;
    try
    {
        patch = ImageToPatch(image);
    }
    catch(const PatchError& error)
    {
        throw SimError(source_name + ": " + error.what());
    }
    // One field a line (one row a line for the sequence tables), so a change of one
    // value is a one-line diff.
    std::string text  = "{\n";
    size_t      index = 0;
    for(const auto& [key, value] : patch.items())
        text += "  " + nlohmann::json(key).dump() + ": " + FieldText(value)
                + (++index < patch.size() ? ",\n" : "\n");
    return text + "}\n";
}
}  // namespace huxsim
