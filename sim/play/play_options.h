// What a play session is asked to do, as the command line gave it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "patch/patch_request.h"

namespace huxsim
{
enum class AudioOut
{
    Card,  // the sound card, which sets the pace
    None,  // discarded; the wall clock sets the pace
};

struct PlayOptions
{
    std::string                 input_path;  // audio file; empty: the built-in signal
    std::string                 signal = "silence";
    bool                        loop   = false;  // the file again from its start each time it ends
    std::optional<unsigned int> input_device;  // the sound card's input instead

    AudioOut                    audio = AudioOut::Card;
    std::optional<unsigned int> audio_device;  // none: the system's default

    std::string midi_in;  // a port's number or part of its name; empty: none
    bool        list_audio = false;
    bool        list_midi  = false;

    std::vector<std::string> controls;        // "C0=0.5"
    std::vector<std::string> control_curves;  // "C0=curve.txt"

    PatchRequest patch;  // --patch, --set, --allow-out-of-range
    std::string flash_path;  // empty: the default file in the user's data directory
    bool        fresh_flash = false;

    std::optional<double> stop_at_seconds;  // none: until the person quits
};
}  // namespace huxsim
