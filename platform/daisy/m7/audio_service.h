// The codec's service on the Cortex-M7 target: each block's input from the audio
// input file, the callback timed in instructions, its output to the audio output file.
#pragma once

#include <stdint.h>

#include "daisy_seed_board.h"

namespace m7
{
void OpenAudioFiles();
void StartAudio(daisy::AudioHandle::InterleavingAudioCallback callback);
// One block of frames [first_frame, first_frame + 48), once audio has started.
void RunAudioBlock(uint32_t first_frame);
// The block figures into the event log, the output file completed.
void FinishAudio(uint32_t frame);
}  // namespace m7
