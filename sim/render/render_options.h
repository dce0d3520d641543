// What a render is asked to do, as the command line gave it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "formats/wav_writer.h"

namespace huxsim
{
// The two firmware images a render can run; the bench-test image has no MIDI, no
// front-panel menu and no settings storage, so it takes fewer inputs.
enum class FirmwareImage
{
    Main,
    BenchTest,
};

struct RenderOptions
{
    FirmwareImage image = FirmwareImage::Main;

    std::string input_path;  // audio file; empty: the built-in signal
    std::string signal = "silence";

    std::string midi_path;
    bool        demo_midi          = false;
    double      midi_start_seconds = 0.0;

    std::vector<std::string> controls;        // "C0=0.5"
    std::vector<std::string> control_curves;  // "C0=curve.txt"

    std::string script_path;
    std::string patch_path;

    std::string flash_path;  // empty: the default file in the user's data directory
    bool        fresh_flash = false;
    std::string flash_out_path;

    std::optional<double> stop_at_seconds;

    std::string  output_path         = "out.wav";
    SampleFormat output_format       = SampleFormat::Float32;
    double       output_from_seconds = 0.0;  // the output WAV leaves out what comes before
    std::string  cv_out_path;                // .csv: changes as text; otherwise a 4-channel WAV
    std::string  transcript_path;            // "-": standard output
    std::string  picture_path;               // .png or .svg: what the render did, drawn
    bool         quiet = false;
};
}  // namespace huxsim
