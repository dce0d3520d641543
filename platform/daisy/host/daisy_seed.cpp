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

// Header pin (index) to MCU pin, as routed on the Daisy Seed.
constexpr dsy_gpio_pin kSeedPins[kHeaderPins] = {
    {DSY_GPIOB, 12}, {DSY_GPIOC, 11}, {DSY_GPIOC, 10}, {DSY_GPIOC, 9}, {DSY_GPIOC, 8}, {DSY_GPIOD, 2},
    {DSY_GPIOC, 12}, {DSY_GPIOG, 10}, {DSY_GPIOG, 11}, {DSY_GPIOB, 4}, {DSY_GPIOB, 5}, {DSY_GPIOB, 8},
    {DSY_GPIOB, 9},  {DSY_GPIOB, 6},  {DSY_GPIOB, 7},  {DSY_GPIOC, 0}, {DSY_GPIOA, 3}, {DSY_GPIOB, 1},
    {DSY_GPIOA, 7},  {DSY_GPIOA, 6},  {DSY_GPIOC, 1},  {DSY_GPIOC, 4}, {DSY_GPIOA, 5}, {DSY_GPIOA, 4},
    {DSY_GPIOA, 1},  {DSY_GPIOA, 0},  {DSY_GPIOD, 11}, {DSY_GPIOG, 9}, {DSY_GPIOA, 2}, {DSY_GPIOB, 14},
    {DSY_GPIOB, 15},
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

dsy_gpio_pin DaisySeed::GetPin(uint8_t pin_idx)
{
    if(pin_idx >= kHeaderPins)
        return {DSY_GPIOX, 0};
    return kSeedPins[pin_idx];
}
}  // namespace daisy
