// The play command's options.
#include "play_mode.h"

#include "play_session.h"

namespace huxsim
{
PlayMode::PlayMode(CLI::App& app)
{
    play_       = app.add_subcommand("play",
                                     "Run the firmware in real time on the sound card, with the panel in the "
                                           "terminal and MIDI from a port or the keyboard");
    CLI::App& p = *play_;
    p.footer(
        "Keys: arrows = Left Right Up Down, Enter or space = Select (each press a tap),\n"
        "a w s e d f t g y h u j k = a chromatic octave from C, z / x = octave down / up, q or Ctrl-C = "
        "quit.\n"
        "With standard input not a terminal, keys are read from it as they come and the final\n"
        "picture of the display is printed at the end.");

    CLI::Option* input = p.add_option("-i,--input", options_.input_path,
                                      "Audio input file (WAV or any format libsndfile reads, any rate)")
                             ->type_name("FILE");
    CLI::Option* signal =
        p.add_option("--signal", options_.signal,
                     "Built-in input: silence, sine[:HZ[:LEVEL]], noise[:LEVEL], impulse[:LEVEL]")
            ->type_name("SIGNAL")
            ->excludes(input)
            ->capture_default_str();
    p.add_option("--input-device", options_.input_device,
                 "Take the audio input from this sound-card device (a number from --list-audio)")
        ->type_name("N")
        ->excludes(input)
        ->excludes(signal);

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

    p.add_option("--control", options_.controls,
                 "Control input at a constant level, e.g. C0=0.5 or P1=1.2V (repeatable)")
        ->type_name("INPUT=LEVEL");
    p.add_option("--control-curve", options_.control_curves,
                 "Control input following a curve file of SECONDS LEVEL lines, e.g. G0=lfo.txt")
        ->type_name("INPUT=FILE");
    p.add_option("--patch", options_.patch_path,
                 "Patch file (JSON) to put in the flash and load through the system page")
        ->type_name("FILE");
    CLI::Option* flash =
        p.add_option("--flash", options_.flash_path,
                     "Flash file kept between runs (default: $XDG_DATA_HOME/huxsim/flash.bin)")
            ->type_name("FILE");
    p.add_flag("--fresh-flash", options_.fresh_flash, "Start from an erased flash and keep no file")
        ->excludes(flash);
    p.add_option("--stop-at", options_.stop_at_seconds, "Simulated seconds to run (default: until q)")
        ->type_name("SECONDS")
        ->check(CLI::Range(0.001, 86400.0));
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
