// The render command's options.
#include "render/render_mode.h"

#include "cli/mode_options.h"
#include "m7/m7_options.h"
#include "render/render_job.h"

namespace huxsim
{
RenderMode::RenderMode(CLI::App& app, FirmwareImage image)
{
    options_.image = image;
    render_ = app.add_subcommand("render", "Run the firmware offline and write what it played and showed");
    CLI::App& r = *render_;
    r.footer(image == FirmwareImage::Main
                 ? "Time: the output starts with the firmware's first audio block, and the input audio, the\n"
                   "MIDI file and the control curves start there with it. With --patch or --set all of them\n"
                   "start once the patch has been loaded through the panel, so the patch is heard from the\n"
                   "first output sample. Press scripts and the transcript count from power-on."
                 : "Time: the output starts with the firmware's first audio block, and the input audio and\n"
                   "the control curves start there with it. The transcript counts from power-on.");

    AddAudioInputOptions(r, options_.input_path, options_.signal);
    if(image == FirmwareImage::Main)
    {
        CLI::Option* midi = r.add_option("--midi", options_.midi_path, "Standard MIDI file (format 0 or 1)")
                                ->type_name("FILE");
        r.add_flag("--demo-midi", options_.demo_midi, "Play the built-in demo phrase as MIDI input")
            ->excludes(midi);
        r.add_option("--midi-start", options_.midi_start_seconds,
                     "Seconds into the output at which the MIDI file starts")
            ->type_name("SECONDS")
            ->check(Seconds(0.0, kLongestSeconds))
            ->capture_default_str();
    }
    AddControlOptions(r, options_.controls, options_.control_curves);
    if(image == FirmwareImage::Main)
    {
        r.add_option("--script", options_.script_path, "Press script: the front-panel buttons over time")
            ->type_name("FILE");
        AddFlashOptions(r, options_.patch.path, options_.flash_path, options_.fresh_flash);
        AddPatchEditOptions(r, options_.patch.sets, options_.patch.allow_out_of_range);
        r.add_flag("--keep-patch", options_.keep_patch,
                   "Put the --patch into the flash file, as a save on the unit would (by default the "
                   "patch runs on a scratch copy of the flash and the file keeps what it held)");
        r.add_option("--flash-out", options_.flash_out_path,
                     "Write the saved-settings image (692 bytes) the flash holds at the end")
            ->type_name("FILE");
    }
    CLI::Option* stop_at =
        r.add_option("--stop-at", options_.stop_at_seconds,
                     "Seconds of output to render (default: the longest input, audio file or MIDI, plus "
                     "--tail; 10 s when there is neither)")
            ->type_name("SECONDS")
            ->check(Seconds(0.001, kLongestSeconds));
    r.add_option("--tail", options_.tail_seconds,
                 "Seconds rendered after the longest input ends, so that delay and reverb ring out")
        ->type_name("SECONDS")
        ->check(Seconds(0.0, 3600.0))
        ->excludes(stop_at)
        ->capture_default_str();
    r.add_option("-o,--output", options_.output_path, "Output WAV, 48 kHz stereo (- for standard output)")
        ->type_name("FILE")
        ->capture_default_str();
    r.add_option("--output-from", options_.output_from_seconds,
                 "Leave the first SECONDS out of the output WAV (say, a press script's set-up)")
        ->type_name("SECONDS")
        ->check(Seconds(0.0, kLongestSeconds))
        ->capture_default_str();
    r.add_option("--bits", bits_, "Output sample format: 32 (float), 24 or 16 (integer)")
        ->type_name("BITS")
        ->check(CLI::IsMember({16, 24, 32}))
        ->capture_default_str();
    r.add_option("--cv-out", options_.cv_out_path,
                 "CV and gate outputs: a .csv of changes, or a 4-channel WAV otherwise")
        ->type_name("FILE");
    r.add_option("--transcript", options_.transcript_path, "Display transcript file, - for standard output")
        ->type_name("FILE");
    r.add_option("--picture", options_.picture_path,
                 "Draw the output's waveform and spectrum, the CV and gate outputs and the display's "
                 "pages on one time axis (.png or .svg)")
        ->type_name("FILE");
    r.add_flag("-q,--quiet", options_.quiet, "No progress bar and no summary");
    AddM7TargetOptions(r, options_);
}

bool RenderMode::Selected() const
{
    return render_->parsed();
}

int RenderMode::Run(int (*firmware_main)()) const
{
    RenderOptions options = options_;
    options.output_format = bits_ == 16   ? SampleFormat::Pcm16
                            : bits_ == 24 ? SampleFormat::Pcm24
                                          : SampleFormat::Float32;
    return RunRender(options, firmware_main);
}
}  // namespace huxsim
