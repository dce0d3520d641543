// daisy::DaisySeed on the simulated MCU: start-up, the audio service, waits and the
// header pin table.
#include "daisy_seed_board.h"

#include "audio.h"
#include "clock.h"
#include "qspi_flash.h"

namespace daisy
{
namespace
{
constexpr uint8_t kHeaderPins = 31;

// Header pin (index) to MCU pin.
constexpr Pin kSeedPins[kHeaderPins] = {
    seed::D0,  seed::D1,  seed::D2,  seed::D3,  seed::D4,  seed::D5,  seed::D6,  seed::D7,
    seed::D8,  seed::D9,  seed::D10, seed::D11, seed::D12, seed::D13, seed::D14, seed::D15,
    seed::D16, seed::D17, seed::D18, seed::D19, seed::D20, seed::D21, seed::D22, seed::D23,
    seed::D24, seed::D25, seed::D26, seed::D27, seed::D28, seed::D29, seed::D30,
};
}  // namespace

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

Pin DaisySeed::GetPin(uint8_t pin_idx)
{
    if(pin_idx >= kHeaderPins)
        return Pin();
    return kSeedPins[pin_idx];
}
}  // namespace daisy
