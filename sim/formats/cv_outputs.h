// The two CV outputs (DAC channels) and the two gate outputs over a render, as a CSV
// of changes (codes and volts) or as a 4-channel 48 kHz WAV (CV 0, CV 1, gate 0,
// gate 1, each as a fraction of the 3.3 V full scale, held between changes).
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "formats/wav_writer.h"

namespace huxsim
{
constexpr int kOutputChannels = 4;

struct OutputChange
{
    uint64_t frame;
    int      output;  // 0, 1: CV outputs; 2, 3: gate outputs
    uint16_t code;    // DAC code as written, or the gate's pin level
    float    volts;   // what the output produced
};

// What the board's DAC and gate pins did, oldest first, in frames since power-on.
std::vector<OutputChange> CollectOutputChanges();

// The changes on the clock of an output that starts at `start_frame`: first the level
// each output had reached by then (at frame 0; outputs never written yet are left
// out), then each write that changed an output's code. A write of the code an output
// already holds is no change and is left out.
std::vector<OutputChange> ChangesFrom(const std::vector<OutputChange>& changes, uint64_t start_frame);

// "seconds,output,code,volts" and one line per change; outputs named cv0, cv1,
// gate0, gate1.
std::string OutputsCsv(const std::vector<OutputChange>& changes);

// Writes `frames` frames of the four outputs to a 4-channel WAV file.
void WriteOutputsWav(WavWriter& wav, const std::vector<OutputChange>& changes, uint64_t frames);
}  // namespace huxsim
