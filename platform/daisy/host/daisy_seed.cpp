// daisy::DaisySeed on the simulated MCU: start-up, the audio service and waits.
#include "daisy_seed_board.h"

#include "audio.h"
#include "clock.h"
#include "qspi_flash.h"

namespace daisy
{
// The models carry the board's fixed configuration themselves: nothing to fill in.
void DaisySeed::Configure() {}

void DaisySeed::Init(bool)
{
    // The flash goes into memory-mapped mode: the window shows its contents.
    host::QspiFlash::Get().RefreshWindow();
}

float DaisySeed::AudioSampleRate()
{
    return static_cast<float>(host::kSampleRate);
}

void DaisySeed::StartAudio(AudioHandle::InterleavingAudioCallback cb)
{
    host::Audio::Get().Start(cb);
}

void DaisySeed::DelayMs(size_t del)
{
    host::Clock::AdvanceMs(static_cast<uint32_t>(del));
}
}  // namespace daisy
