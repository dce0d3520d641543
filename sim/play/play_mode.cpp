// The play command's options.
#include "play/play_mode.h"

#include "cli/mode_options.h"
#include "play/session.h"

namespace huxsim
{
PlayMode::PlayMode(CLI::App& app)
{
    play_       = app.add_subcommand("play",
                                     "Run the firmware in real time on the sound card, with the panel in the "
                                           "terminal and MIDI from a port or the keyboard");
    CLI::App& p = *play_;
    p.footer(
        "Keys: arrows = Left Right Up Down, Enter or space = Select; each press is one\n"
        "tap, and a key held down holds the button. a w s e d f t g y h u j k = a\n"
        "chromatic octave from C, z / x = octave down / up, q or Ctrl-C = quit.\n"
        "With standard input not a terminal, keys are read from it as they come and the\n"
        "final picture of the display is printed at the end.");

    const AudioInputOptions audio_input = AddAudioInputOptions(p, options_.input_path, options_.signal);
    p.add_flag("--loop", options_.loop, "Play the input file in a loop, to jam over a sample")
        ->needs(audio_input.input);
    p.add_option("--input-device", options_.input_device,
                 "Take the audio input from this sound-card device (a number from --list-audio)")
        ->type_name("N")
        ->excludes(audio_input.input)
        ->excludes(audio_input.signal);

    p.add_option("--audio", audio_,
                 "Output: card (the sound card sets the pace) or none (discarded, paced by the clock)")
        ->type_name("OUT")
        ->check(CLI::IsMember({"card", "none"}))
        ->capture_default_str();
    p.add_option("--audio-device", options_.audio_device, "Output device (a number from --list-audio)")
        ->type_name("N");
    p.add_option("--midi-in", options_.midi_in,
                 "MIDI input port: its number from --list-midi, or part of its name")
        ->type_name("PORT");
    p.add_flag("--list-audio", options_.list_audio, "List the audio devices and exit");
    p.add_flag("--list-midi", options_.list_midi, "List the MIDI input ports and exit");

    AddControlOptions(p, options_.controls, options_.control_curves);
    AddFlashOptions(p, options_.patch.path, options_.flash_path, options_.fresh_flash);
    AddPatchEditOptions(p, options_.patch.sets, options_.patch.allow_out_of_range);
    p.add_option("--stop-at", options_.stop_at_seconds, "Simulated seconds to run (default: until q)")
        ->type_name("SECONDS")
        ->check(Seconds(0.001, kLongestSeconds));
}

bool PlayMode::Selected() const
{
    return play_->parsed();
}

int PlayMode::Run(int (*firmware_main)()) const
{
    PlayOptions options = options_;
    options.audio       = audio_ == "none" ? AudioOut::None : AudioOut::Card;
    return RunPlay(options, firmware_main);
}
}  // namespace huxsim
