// Conversion between settings images and patch files, driven by the field table.
#include "patch/patch_codec.h"

#include <ctype.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <optional>

#include "cli/nearest_name.h"
#include "patch/field_limits.h"

namespace huxsim
{
namespace
{
using nlohmann::json;

// The names of a choice field; nullptr for any other.
const ChoiceNames* ChoiceOf(const SettingsField& field)
{
    const std::optional<FieldLimits> limits = LimitsOf(field);
    return limits ? limits->choice : nullptr;
}

// Elements in a row: all of them for a one-dimensional array.
size_t ColumnsOf(const SettingsField& field)
{
    return field.count / field.rows;
}

std::string ElementName(const SettingsField& field, size_t index)
{
    std::string name(field.name);
    if(!field.is_array)
        return name;
    const size_t columns = ColumnsOf(field);
    if(field.rows > 1)
        name += "[" + std::to_string(index / columns) + "]";
    return name + "[" + std::to_string(index % columns) + "]";
}

const uint8_t* ElementBytes(const SettingsImage& image, const SettingsField& field, size_t index)
{
    return image.data() + field.offset + index * ElementSize(field.type);
}

uint8_t* ElementBytes(SettingsImage& image, const SettingsField& field, size_t index)
{
    return image.data() + field.offset + index * ElementSize(field.type);
}

template <typename T>
T ReadAs(const uint8_t* bytes)
{
    T value;
    memcpy(&value, bytes, sizeof value);
    return value;
}

template <typename T>
void WriteAs(uint8_t* bytes, T value)
{
    memcpy(bytes, &value, sizeof value);
}

// The shortest decimal that reads back as exactly this float, so a patch shows
// 0.2 rather than the double nearest to 0.2f, and still loses nothing.
std::string ShortestFloatText(float value)
{
    char text[32];
    for(int digits = 1; digits <= 9; ++digits)
    {
        snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(value));
        const float back = strtof(text, nullptr);
        if(memcmp(&back, &value, sizeof value) == 0)
            break;
    }
    return text;
}

json ElementToJson(const SettingsImage& image, const SettingsField& field, size_t index)
{
    const uint8_t* bytes = ElementBytes(image, field, index);
    switch(field.type)
    {
        case FieldType::Byte:
            if(const ChoiceNames* choice = ChoiceOf(field))
                if(const std::optional<std::string_view> name = ChoiceName(*choice, *bytes))
                    return std::string(*name);
            return *bytes;
        case FieldType::Bool:
            // A byte other than 0 or 1 (a damaged record) stays a number, so the
            // image comes back byte for byte.
            if(*bytes <= 1)
                return *bytes == 1;
            return *bytes;
        case FieldType::Int32: return ReadAs<int32_t>(bytes);
        case FieldType::UInt32: return ReadAs<uint32_t>(bytes);
        case FieldType::Float: break;
    }
    const float value = ReadAs<float>(bytes);
    if(!isfinite(value))
        throw PatchError(ElementName(field, index) + " holds a float that is not finite ("
                         + ShortestFloatText(value) + "), which no patch can hold");
    return strtod(ShortestFloatText(value).c_str(), nullptr);
}

json FieldToJson(const SettingsImage& image, const SettingsField& field)
{
    if(!field.is_array)
        return ElementToJson(image, field, 0);
    const size_t columns = ColumnsOf(field);
    json         rows    = json::array();
    for(size_t r = 0; r < field.rows; ++r)
    {
        json row = json::array();
        for(size_t c = 0; c < columns; ++c)
            row.push_back(ElementToJson(image, field, r * columns + c));
        if(field.rows == 1)
            return row;
        rows.push_back(row);
    }
    return rows;
}

[[noreturn]] void Reject(const SettingsField& field, size_t index, const std::string& why)
{
    throw PatchError(ElementName(field, index) + ": " + why);
}

// A JSON integer within [low, high]; anything else is rejected with the field's name.
int64_t WholeNumber(const json& value, const SettingsField& field, size_t index, int64_t low, int64_t high)
{
    if(!value.is_number_integer())
        Reject(field, index,
               value.is_number() ? "must be a whole number, not " + value.dump()
                                 : "must be a number, not " + value.dump());
    const bool too_big = value.is_number_unsigned() && value.get<uint64_t>() > static_cast<uint64_t>(high);
    if(too_big || value.get<int64_t>() < low || value.get<int64_t>() > high)
        Reject(
            field, index,
            value.dump() + " is out of range (" + std::to_string(low) + " to " + std::to_string(high) + ")");
    return value.get<int64_t>();
}

void ElementFromJson(SettingsImage& image, const SettingsField& field, size_t index, const json& value)
{
    uint8_t* bytes = ElementBytes(image, field, index);
    switch(field.type)
    {
        case FieldType::Byte:
            if(const ChoiceNames* choice = ChoiceOf(field); choice && value.is_string())
            {
                const std::optional<int> named = ChoiceValue(*choice, value.get<std::string>());
                if(!named)
                    Reject(field, index,
                           value.dump() + " is not a " + choice->what + " (" + NameList(*choice) + ")");
                *bytes = static_cast<uint8_t>(*named);
                return;
            }
            *bytes = static_cast<uint8_t>(WholeNumber(value, field, index, 0, 255));
            return;
        case FieldType::Bool:
            if(value.is_boolean())
                *bytes = value.get<bool>() ? 1 : 0;
            else
                *bytes = static_cast<uint8_t>(WholeNumber(value, field, index, 0, 255));
            return;
        case FieldType::Int32:
            WriteAs(bytes, static_cast<int32_t>(WholeNumber(value, field, index, INT32_MIN, INT32_MAX)));
            return;
        case FieldType::UInt32:
            WriteAs(bytes, static_cast<uint32_t>(WholeNumber(value, field, index, 0, UINT32_MAX)));
            return;
        case FieldType::Float: break;
    }
    if(!value.is_number())
        Reject(field, index, "must be a number, not " + value.dump());
    // Doubles up to half a step above the largest float still round to it (and the
    // shortest text of that float is such a double); from there on they overflow.
    constexpr double kFirstOverflow = 0x1.ffffffp127;
    const double     number         = value.get<double>();
    if(!isfinite(number) || fabs(number) >= kFirstOverflow)
        Reject(field, index, value.dump() + " is not a finite single-precision float");
    WriteAs(bytes, static_cast<float>(number));
}

void ExpectArray(const json& value, size_t size, const std::string& what)
{
    if(!value.is_array() || value.size() != size)
        throw PatchError(what + ": must be an array of " + std::to_string(size) + " values, not "
                         + value.dump());
}

void FieldFromJson(SettingsImage& image, const SettingsField& field, const json& value)
{
    if(!field.is_array)
        return ElementFromJson(image, field, 0, value);
    const size_t columns = ColumnsOf(field);
    if(field.rows == 1)
    {
        ExpectArray(value, columns, std::string(field.name));
        for(size_t c = 0; c < columns; ++c)
            ElementFromJson(image, field, c, value[c]);
        return;
    }
    ExpectArray(value, field.rows, std::string(field.name));
    for(size_t r = 0; r < field.rows; ++r)
    {
        ExpectArray(value[r], columns, std::string(field.name) + "[" + std::to_string(r) + "]");
        for(size_t c = 0; c < columns; ++c)
            ElementFromJson(image, field, r * columns + c, value[r][c]);
    }
}

std::string PadBytesHex(const SettingsImage& image)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string       hex;
    for(size_t offset = 0; offset < kRecordSize; ++offset)
        if(FieldAt(offset) == nullptr)
        {
            hex += kDigits[image[offset] >> 4];
            hex += kDigits[image[offset] & 15];
        }
    return hex;
}

int HexDigit(char c)
{
    if(c >= '0' && c <= '9')
        return c - '0';
    if(c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if(c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

void PadBytesFromJson(SettingsImage& image, const json& value)
{
    const std::string why = std::string(kPadBytesKey) + ": must be a string of "
                            + std::to_string(2 * kPadBytes) + " hex digits (the " + std::to_string(kPadBytes)
                            + " pad bytes in offset order)";
    if(!value.is_string() || value.get<std::string>().size() != 2 * kPadBytes)
        throw PatchError(why);
    const std::string hex  = value.get<std::string>();
    size_t            next = 0;
    for(size_t offset = 0; offset < kRecordSize; ++offset)
    {
        if(FieldAt(offset) != nullptr)
            continue;
        const int high = HexDigit(hex[next]);
        const int low  = HexDigit(hex[next + 1]);
        if(high < 0 || low < 0)
            throw PatchError(why);
        image[offset] = static_cast<uint8_t>(high * 16 + low);
        next += 2;
    }
}

const SettingsField* FieldNamed(const std::string& name)
{
    for(const SettingsField& field : SettingsFields())
        if(field.name == name)
            return &field;
    return nullptr;
}

// A hint for a misspelt key: the field whose name is closest, if it is close.
std::string Suggestion(const std::string& key)
{
    std::vector<std::string> names;
    for(const SettingsField& field : SettingsFields())
        names.emplace_back(field.name);
    const std::optional<std::string> nearest = NearestName(key, names);
    return nearest ? "; did you mean \"" + *nearest + "\"?" : "";
}

// The element as a number, for comparing with its limits.
double ElementNumber(const SettingsImage& image, const SettingsField& field, size_t index)
{
    const uint8_t* bytes = ElementBytes(image, field, index);
    switch(field.type)
    {
        case FieldType::Byte:
        case FieldType::Bool: return *bytes;
        case FieldType::Int32: return ReadAs<int32_t>(bytes);
        case FieldType::UInt32: return ReadAs<uint32_t>(bytes);
        case FieldType::Float: break;
    }
    return ReadAs<float>(bytes);
}

std::string NumberText(double value)
{
    char text[32];
    snprintf(text, sizeof text, "%.9g", value);
    return text;
}

std::string AllowedText(const SettingsField& field, const FieldLimits& limits)
{
    if(field.type == FieldType::Bool)
        return "true or false";
    std::string text = NumberText(limits.low) + " to " + NumberText(limits.high);
    if(limits.choice)
        text += ": " + NameList(*limits.choice);
    return text;
}

// Floats are compared with the limits as the panel holds them, in single precision.
bool WithinLimits(const SettingsField& field, double value, const FieldLimits& limits)
{
    if(field.type == FieldType::Float)
    {
        const float number = static_cast<float>(value);
        return number >= static_cast<float>(limits.low) && number <= static_cast<float>(limits.high);
    }
    return value >= limits.low && value <= limits.high;
}

// "delayFeedbackL: 1.5 is outside what the panel can set (0 to 0.99)" for each element
// beyond its field's limits.
std::vector<std::string> OutOfRange(const SettingsImage& image)
{
    std::vector<std::string> problems;
    for(const SettingsField& field : SettingsFields())
    {
        const std::optional<FieldLimits> limits = LimitsOf(field);
        if(!limits)
            continue;
        for(size_t i = 0; i < field.count; ++i)
        {
            const double value = ElementNumber(image, field, i);
            if(!WithinLimits(field, value, *limits))
                problems.push_back(ElementName(field, i) + ": " + NumberText(value)
                                   + " is outside what the panel can set (" + AllowedText(field, *limits)
                                   + ")");
        }
    }
    return problems;
}

// As the element reads in a patch file; a float that is not finite, which no patch
// holds, as "nan" or "inf".
std::string ElementText(const SettingsImage& image, const SettingsField& field, size_t index)
{
    if(field.type == FieldType::Float)
    {
        const float value = ReadAs<float>(ElementBytes(image, field, index));
        if(!isfinite(value))
            return ShortestFloatText(value);
    }
    return ElementToJson(image, field, index).dump();
}
}  // namespace

SettingsImage DefaultImage()
{
    SettingsImage image{};
    for(const SettingsField& field : SettingsFields())
        for(size_t i = 0; i < field.count; ++i)
        {
            uint8_t* bytes = ElementBytes(image, field, i);
            switch(field.type)
            {
                case FieldType::Byte:
                case FieldType::Bool: *bytes = static_cast<uint8_t>(field.default_value); break;
                case FieldType::Int32: WriteAs(bytes, static_cast<int32_t>(field.default_value)); break;
                case FieldType::UInt32: WriteAs(bytes, static_cast<uint32_t>(field.default_value)); break;
                case FieldType::Float: WriteAs(bytes, static_cast<float>(field.default_value)); break;
            }
        }
    return image;
}

nlohmann::ordered_json ImageToPatch(const SettingsImage& image)
{
    nlohmann::ordered_json patch = nlohmann::ordered_json::object();
    for(const SettingsField& field : SettingsFields())
        patch[std::string(field.name)] = FieldToJson(image, field);
    patch[kPadBytesKey] = PadBytesHex(image);
    return patch;
}

SettingsImage PatchToImage(const nlohmann::json& patch, RangeCheck check, std::vector<std::string>* warnings)
{
    if(!patch.is_object())
        throw PatchError("a patch is a JSON object with one key per settings field, not "
                         + std::string(patch.type_name()));
    SettingsImage image = DefaultImage();
    for(const auto& [key, value] : patch.items())
    {
        if(key == kPadBytesKey)
        {
            PadBytesFromJson(image, value);
            continue;
        }
        const SettingsField* field = FieldNamed(key);
        if(field == nullptr)
            throw PatchError("unknown field \"" + key + "\" (not a field of the settings record"
                             + Suggestion(key) + ")");
        FieldFromJson(image, *field, value);
    }
    if(image[0] != kSettingsVersion)
        throw PatchError("settingsVersion: must be " + std::to_string(kSettingsVersion)
                         + " (the only version the firmware loads), not " + std::to_string(image[0]));
    if(check == RangeCheck::Skip)
        return image;
    const std::vector<std::string> problems = OutOfRange(image);
    if(!problems.empty() && check == RangeCheck::Refuse)
        throw PatchError(
            problems.front()
            + (problems.size() > 1 ? " (and " + std::to_string(problems.size() - 1) + " more)" : ""));
    if(warnings)
        warnings->insert(warnings->end(), problems.begin(), problems.end());
    return image;
}

std::vector<std::string> DiffImages(const SettingsImage& a, const SettingsImage& b)
{
    std::vector<std::string> lines;
    for(const SettingsField& field : SettingsFields())
        for(size_t i = 0; i < field.count; ++i)
        {
            const size_t size = ElementSize(field.type);
            if(memcmp(ElementBytes(a, field, i), ElementBytes(b, field, i), size) != 0)
                lines.push_back(ElementName(field, i) + ": " + ElementText(a, field, i) + " -> "
                                + ElementText(b, field, i));
        }
    const std::string pad_a = PadBytesHex(a);
    const std::string pad_b = PadBytesHex(b);
    if(pad_a != pad_b)
        lines.push_back(std::string(kPadBytesKey) + ": " + pad_a + " -> " + pad_b);
    return lines;
}
}  // namespace huxsim
