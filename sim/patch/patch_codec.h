// Settings images and patch files: the 692-byte record as readable JSON, one key per
// field as the record names it, and back, without losing a byte.
#pragma once

#include <stdint.h>

#include <array>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "patch/settings_fields.h"

namespace huxsim
{
using SettingsImage = std::array<uint8_t, kRecordSize>;

// The key that keeps the pad bytes of the record, as one hex string in offset order.
constexpr const char* kPadBytesKey = "padBytes";

// A patch or image that cannot be converted; the message names the field.
class PatchError : public std::runtime_error
{
  public:
    using std::runtime_error::runtime_error;
};

// The record as the firmware holds it right after power-on.
SettingsImage DefaultImage();

// Every field and the pad bytes; choices as the names the panel shows (a value beyond
// the names, from a damaged record, as its number). Fails on a float that is not
// finite (JSON has no such numbers), which only a damaged record holds.
nlohmann::ordered_json ImageToPatch(const SettingsImage& image);

// What to do with values beyond what the front panel can set (patch/field_limits.h).
enum class RangeCheck
{
    Refuse,  // an error naming the field, the value and the allowed range
    Warn,    // taken, each with a warning
    Skip,    // taken silently (a patch that is checked later, once edited)
};

// Missing keys take the power-on defaults; unknown keys, wrong types and values the
// field cannot hold are errors. settingsVersion must be 3. Choice fields read as the
// names the panel shows or as numbers. With RangeCheck::Warn the warnings go to
// `warnings`.
SettingsImage PatchToImage(const nlohmann::json& patch, RangeCheck check = RangeCheck::Refuse,
                           std::vector<std::string>* warnings = nullptr);

// One line per differing element ("oscFreq: 440 -> 1000"); empty when equal.
std::vector<std::string> DiffImages(const SettingsImage& a, const SettingsImage& b);
}  // namespace huxsim
