// The options render and play share.
#include "cli/mode_options.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include "cli/sim_error.h"
#include "presets/preset_library.h"

namespace huxsim
{
CLI::Validator Seconds(double low, double high)
{
    char description[64];
    snprintf(description, sizeof description, "SECONDS in [%g - %g]", low, high);
    return CLI::Validator(
        [low, high](std::string& text) -> std::string {
            char*        end   = nullptr;
            const double value = strtod(text.c_str(), &end);
            if(text.empty() || *end != '\0' || !isfinite(value) || value < low || value > high)
            {
                char why[96];
                snprintf(why, sizeof why, "must be a number of seconds from %g to %g, not ", low, high);
                return why + text;
            }
            return "";
        },
        description);
}

AudioInputOptions AddAudioInputOptions(CLI::App& app, std::string& input_path, std::string& signal)
{
    AudioInputOptions options;
    options.input = app.add_option("-i,--input", input_path,
                                   "Audio input file (WAV or any format libsndfile reads, any rate; - for "
                                   "standard input)")
                        ->type_name("FILE");
    options.signal =
        app.add_option("--signal", signal,
                       "Built-in input: silence, sine[:HZ[:LEVEL]], noise[:LEVEL], impulse[:LEVEL]")
            ->type_name("SIGNAL")
            ->excludes(options.input)
            ->capture_default_str();
    return options;
}

void AddControlOptions(CLI::App& app, std::vector<std::string>& constants, std::vector<std::string>& curves)
{
    app.add_option("--control", constants,
                   "Control input at a constant level, e.g. C0=0.5 or P1=1.2V (repeatable)")
        ->type_name("INPUT=LEVEL");
    app.add_option("--control-curve", curves,
                   "Control input following a curve file of SECONDS LEVEL lines, e.g. G0=lfo.txt")
        ->type_name("INPUT=FILE");
}

void AddFlashOptions(CLI::App& app, std::string& patch_path, std::string& flash_path, bool& fresh_flash)
{
    CLI::Option* patch =
        app.add_option("--patch", patch_path,
                       "Patch file (JSON) to put in the flash and load through the system page")
            ->type_name("FILE");
    // A preset is a patch file found by its name.
    app.add_option("--preset", patch_path, "A preset by name, loaded as --patch loads a file (huxsim patch list)")
        ->type_name("NAME")
        ->excludes(patch)
        ->transform([](const std::string& name) {
            try
            {
                return PresetPath(name);
            }
            catch(const SimError& error)
            {
                throw CLI::ValidationError(error.what());
            }
        });
    CLI::Option* flash =
        app.add_option("--flash", flash_path,
                       "Flash file kept between runs (default: $XDG_DATA_HOME/huxsim/flash.bin)")
            ->type_name("FILE");
    app.add_flag("--fresh-flash", fresh_flash, "Start from an erased flash and keep no file")
        ->excludes(flash);
}

void AddPatchEditOptions(CLI::App& app, std::vector<std::string>& sets, bool& allow_out_of_range)
{
    app.add_option("--set", sets,
                   "Change one field of the patch (of the power-on settings without --patch), e.g. "
                   "oscFreq=220, oscWaveform=SAW, lfoFreq[1]=2 (repeatable)")
        ->type_name("FIELD=VALUE");
    app.add_flag("--allow-out-of-range", allow_out_of_range,
                 "Take patch values beyond what the panel can set, with a warning for each");
}
}  // namespace huxsim
