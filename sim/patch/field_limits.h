// What the front panel can set in each field of the settings record: a range for a
// number, a list of names for a choice (the names the panel shows), true or false
// for a switch. Patch files are checked against it, and choices are written as names.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "patch/settings_fields.h"

namespace huxsim
{
// The names of a choice field, for the values from `first` on.
struct ChoiceNames
{
    const char*                   what;  // "waveform", "modulation source", ...
    int                           first;
    std::vector<std::string_view> names;
};

struct FieldLimits
{
    double             low;
    double             high;
    const ChoiceNames* choice;  // nullptr: a number (or a switch, for a bool field)
};

// Every field has limits; none only for a field the table has not been told about.
std::optional<FieldLimits> LimitsOf(const SettingsField& field);

// The name the panel shows for a choice field's value; none outside its table.
std::optional<std::string_view> ChoiceName(const ChoiceNames& choice, int64_t value);
// The value of a name, case-insensitively; none for a name not in the table.
std::optional<int> ChoiceValue(const ChoiceNames& choice, std::string_view name);
// "SIN, TRI, SAW, ..." for messages.
std::string NameList(const ChoiceNames& choice);

// The tables themselves, for checking them against the firmware's.
const ChoiceNames& ModulationSourceNames();
const ChoiceNames& WaveformNames();
const ChoiceNames& SteppedModulatorTypeNames();
}  // namespace huxsim
