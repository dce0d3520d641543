// What the Cortex-M7 tests share: the images' paths, a render on both targets from the
// same inputs, and the standard MIDI files and press scripts they feed.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "support_programs.h"

namespace m7_test
{
// The path of an image the m7 preset builds; the test fails (with how to build it)
// when it is not there.
std::string Image(const std::string& name);

// What one render wrote, read back.
struct RenderOutputs
{
    sim_test::ProgramRun run;
    sim_test::Wav        audio;
    std::string          transcript;
    std::string          cv_csv;
};

// Renders with `args` (inputs, --stop-at, ...) on `target` ("host" or "m7") with
// `program` (huxsim or huxsim-bench), the outputs named after the target.
RenderOutputs Render(const sim_test::ScratchDir& dir, const std::string& target,
                     const std::vector<std::string>& args, bool bench_image = false);

// A format-0 standard MIDI file at 120 beats a minute, 480 ticks a beat, of notes on
// channel 1: each starts and ends at the given seconds.
struct Note
{
    uint8_t note;
    uint8_t velocity;
    double  on_seconds;
    double  off_seconds;
};
std::vector<uint8_t> MidiFile(const std::vector<Note>& notes);

// The instructions-per-block line of a render's summary, parsed.
struct BlockLine
{
    unsigned long blocks, mean, max, overruns, preemptions;
};
bool ParseBlockLine(const std::string& summary, BlockLine* line);
}  // namespace m7_test
