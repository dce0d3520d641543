// What a render is asked to do, as the command line gave it.
#pragma once

#include <stdint.h>

#include <optional>
#include <string>
#include <vector>

#include "formats/wav_writer.h"
#include "patch/patch_request.h"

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
    double      midi_start_seconds = 0.0;  // into the output

    std::vector<std::string> controls;        // "C0=0.5"
    std::vector<std::string> control_curves;  // "C0=curve.txt"

    std::string  script_path;
    PatchRequest patch;               // --patch, --set, --allow-out-of-range
    bool         keep_patch = false;  // the patch goes into the flash file, not a scratch copy

    std::string flash_path;  // empty: the default file in the user's data directory
    bool        fresh_flash = false;
    std::string flash_out_path;

    // The output's length: --stop-at, or the longest input plus the tail.
    std::optional<double> stop_at_seconds;
    double                tail_seconds = 3.0;

    std::string  output_path         = "out.wav";
    SampleFormat output_format       = SampleFormat::Float32;
    double       output_from_seconds = 0.0;  // the output WAV leaves out what comes before
    std::string  cv_out_path;                // .csv: changes as text; otherwise a 4-channel WAV
    std::string  transcript_path;            // "-": standard output
    std::string  picture_path;               // .png or .svg: what the render did, drawn
    bool         quiet = false;

    // Where the firmware runs: "host" (the simulated MCU) or "m7" (a Cortex-M7 image
    // on QEMU, see m7/m7_target.h).
    std::string target = "host";
    std::string m7_image;  // empty: the image the m7 preset builds
    uint32_t    m7_wake_delay = 0;
};
}  // namespace huxsim
