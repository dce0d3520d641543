// The Daisy Seed board: configuration and start-up, the audio service, the header
// pin table, and the on-board peripherals the firmware reaches as members.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "per_adc.h"
#include "per_dac.h"
#include "per_gpio.h"
#include "per_qspi.h"

namespace daisy
{
class AudioHandle
{
  public:
    typedef const float* InterleavingInputBuffer;
    typedef float*       InterleavingOutputBuffer;
    // Called from the audio interrupt with `size` floats per buffer, left and right
    // samples alternating.
    typedef void (*InterleavingAudioCallback)(InterleavingInputBuffer in, InterleavingOutputBuffer out,
                                              size_t size);
};

class DaisySeed
{
  public:
    // Fills in the board's peripheral configurations.
    void Configure();
    // Clocks, caches, SDRAM, the QSPI flash in memory-mapped mode and the codec.
    void Init(bool boost = false);
    // Audio runs at 48 kHz in blocks of 48 frames.
    float AudioSampleRate();
    void  StartAudio(AudioHandle::InterleavingAudioCallback cb);
    void  DelayMs(size_t del);
    // The MCU pin of header pin `pin_idx` (0-30); an unknown index gives DSY_GPIOX.
    static dsy_gpio_pin GetPin(uint8_t pin_idx);

    AdcHandle  adc;
    DacHandle  dac;
    QSPIHandle qspi;
};
}  // namespace daisy
