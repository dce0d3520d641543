// The command-line options that render and play both take, declared once so that
// the two modes name, explain and check them alike.
#pragma once

#include <string>
#include <vector>

#include <CLI/CLI.hpp>

namespace huxsim
{
struct AudioInputOptions
{
    CLI::Option* input;   // -i/--input
    CLI::Option* signal;  // --signal, which excludes --input
};

// -i/--input and --signal; the options are returned for a mode's further exclusions.
AudioInputOptions AddAudioInputOptions(CLI::App& app, std::string& input_path, std::string& signal);
// --control and --control-curve.
void AddControlOptions(CLI::App& app, std::vector<std::string>& constants, std::vector<std::string>& curves);
// The longest simulated time any option or script may name: a day.
constexpr double kLongestSeconds = 86400.0;

// A check for an option in seconds: a finite number from `low` to `high` ("nan" and
// "inf" are numbers to the parser, and pass a plain range check).
CLI::Validator Seconds(double low, double high);

// --patch, --preset (which excludes --patch), --flash and --fresh-flash (which
// excludes --flash).
void AddFlashOptions(CLI::App& app, std::string& patch_path, std::string& flash_path, bool& fresh_flash);
// --set FIELD=VALUE (repeatable) and --allow-out-of-range, the edits of a patch.
void AddPatchEditOptions(CLI::App& app, std::vector<std::string>& sets, bool& allow_out_of_range);
}  // namespace huxsim
