// Reading patches and images from files.
#include "patch/patch_files.h"

#include <ctype.h>
#include <string.h>

#include <algorithm>

#include "cli/sim_error.h"
#include "formats/file_io.h"
#include "patch/flash_slots.h"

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

// Follows a parse far enough to say in which field it failed: the key of the
// top-level object whose value was being read.
class FieldOfParseError : public nlohmann::json_sax<nlohmann::json>
{
  public:
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return Enter(); }
    bool key(string_t& name) override
    {
        if(depth_ == 1)
            field_ = name;
        return true;
    }
    bool end_object() override { return Leave(); }
    bool start_array(std::size_t) override { return Enter(); }
    bool end_array() override { return Leave(); }
    bool parse_error(std::size_t, const std::string& token, const nlohmann::detail::exception&) override
    {
        token_ = token;
        return false;
    }

    // Empty when the error lies outside any field.
    const std::string& Field() const { return field_; }
    const std::string& Token() const { return token_; }

  private:
    bool Enter()
    {
        ++depth_;
        return true;
    }
    bool Leave()
    {
        if(--depth_ == 1)
            field_.clear();
        return true;
    }

    int         depth_ = 0;
    std::string field_;
    std::string token_;
};

nlohmann::json ParsePatchJson(const std::string& path, const std::string& text)
{
    try
    {
        return nlohmann::json::parse(text);
    }
    catch(const nlohmann::json::exception& error)
    {
        FieldOfParseError locate;
        nlohmann::json::sax_parse(text, &locate);
        const std::string& field = locate.Field();
        // 406: a number too large for a double.
        if(!field.empty() && error.id == 406)
            throw SimError(path + ": " + field + ": " + locate.Token()
                           + " is beyond the range of any number");
        throw SimError(path + ": not valid JSON" + (field.empty() ? "" : " (in " + field + ")") + ": "
                       + error.what());
    }
}

SettingsImage PatchFromText(const std::string& path, const std::string& text, RangeCheck check,
                            std::vector<std::string>* warnings)
{
    const nlohmann::json patch = ParsePatchJson(path, text);
    try
    {
        return PatchToImage(WithoutPresetKeys(patch), check, warnings);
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
    // Anything longer than a record is a flash file: its current save.
    if(bytes.size() > kRecordSize)
        return CurrentSave(bytes);
    SettingsImage image;
    memcpy(image.data(), bytes.data(), kRecordSize);
    return image;
}
}  // namespace

SettingsImage LoadPatchFile(const std::string& path, RangeCheck check, std::vector<std::string>* warnings)
{
    return PatchFromText(path, ReadFileText(path), check, warnings);
}

SettingsImage LoadImageFile(const std::string& path)
{
    return ImageFromBytes(path, ReadFileBytes(path));
}

SettingsImage LoadPatchOrImage(const std::string& path)
{
    const std::vector<uint8_t> bytes = ReadFileBytes(path);
    if(LooksLikeJson(bytes))
        return PatchFromText(path, std::string(bytes.begin(), bytes.end()), RangeCheck::Skip, nullptr);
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
