// The codec's service on the Cortex-M7 target: the callback timed in instructions,
// each block's output to the audio output file.
#pragma once

#include <stdint.h>

#include "daisy_seed_board.h"

namespace m7
{
void OpenAudioOutput();
void StartAudio(daisy::AudioHandle::InterleavingAudioCallback callback);
bool AudioStarted();
// One block of frames [first_frame, first_frame + 48) from `in`, once audio has started.
void RunAudioBlock(uint32_t first_frame, const float* in);
// The block figures into the event log, the output file completed.
void FinishAudio(uint32_t frame);
}  // namespace m7
