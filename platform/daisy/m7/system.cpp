// daisy::System and daisy::DaisySeed on the Cortex-M7 target: the tick is the block
// clock's milliseconds, waits sleep until the interrupt has passed enough boundaries.
#include "daisy_seed_board.h"
#include "sys_system.h"

#include "audio_service.h"
#include "board_time.h"

namespace daisy
{
uint32_t System::GetNow()
{
    return m7::Millis();
}

void System::Delay(uint32_t delay_ms)
{
    m7::WaitMs(delay_ms);
}

// The model needs no configuration, and the clock, the flash and the world are up
// from power-on (firmware_entry.cpp).
void DaisySeed::Configure() {}

void DaisySeed::Init(bool) {}

float DaisySeed::AudioSampleRate()
{
    return static_cast<float>(m7::kSampleRate);
}

void DaisySeed::StartAudio(AudioHandle::InterleavingAudioCallback cb)
{
    m7::StartAudio(cb);
}

void DaisySeed::DelayMs(size_t del)
{
    m7::WaitMs(static_cast<uint32_t>(del));
}
}  // namespace daisy
