// The Daisy Seed board: configuration and start-up, the audio service, the header
// pin table, and the on-board peripherals the firmware reaches as members.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "daisy_core.h"
#include "per_adc.h"
#include "per_dac.h"
#include "per_gpio.h"
#include "per_qspi.h"

namespace daisy
{
// The header pins of the Daisy Seed (Dn) and the ones that reach the ADC (An), as
// routed on the board.
namespace seed
{
constexpr Pin D0  = Pin(PORTB, 12);
constexpr Pin D1  = Pin(PORTC, 11);
constexpr Pin D2  = Pin(PORTC, 10);
constexpr Pin D3  = Pin(PORTC, 9);
constexpr Pin D4  = Pin(PORTC, 8);
constexpr Pin D5  = Pin(PORTD, 2);
constexpr Pin D6  = Pin(PORTC, 12);
constexpr Pin D7  = Pin(PORTG, 10);
constexpr Pin D8  = Pin(PORTG, 11);
constexpr Pin D9  = Pin(PORTB, 4);
constexpr Pin D10 = Pin(PORTB, 5);
constexpr Pin D11 = Pin(PORTB, 8);
constexpr Pin D12 = Pin(PORTB, 9);
constexpr Pin D13 = Pin(PORTB, 6);
constexpr Pin D14 = Pin(PORTB, 7);
constexpr Pin D15 = Pin(PORTC, 0);
constexpr Pin D16 = Pin(PORTA, 3);
constexpr Pin D17 = Pin(PORTB, 1);
constexpr Pin D18 = Pin(PORTA, 7);
constexpr Pin D19 = Pin(PORTA, 6);
constexpr Pin D20 = Pin(PORTC, 1);
constexpr Pin D21 = Pin(PORTC, 4);
constexpr Pin D22 = Pin(PORTA, 5);
constexpr Pin D23 = Pin(PORTA, 4);
constexpr Pin D24 = Pin(PORTA, 1);
constexpr Pin D25 = Pin(PORTA, 0);
constexpr Pin D26 = Pin(PORTD, 11);
constexpr Pin D27 = Pin(PORTG, 9);
constexpr Pin D28 = Pin(PORTA, 2);
constexpr Pin D29 = Pin(PORTB, 14);
constexpr Pin D30 = Pin(PORTB, 15);
constexpr Pin D31 = Pin(PORTC, 2);
constexpr Pin D32 = Pin(PORTC, 3);

constexpr Pin A0  = D15;
constexpr Pin A1  = D16;
constexpr Pin A2  = D17;
constexpr Pin A3  = D18;
constexpr Pin A4  = D19;
constexpr Pin A5  = D20;
constexpr Pin A6  = D21;
constexpr Pin A7  = D22;
constexpr Pin A8  = D23;
constexpr Pin A9  = D24;
constexpr Pin A10 = D25;
constexpr Pin A11 = D28;
}  // namespace seed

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
    // The MCU pin of header pin `pin_idx` (0-30); an unknown index gives an
    // unconnected pin (PORTX). The kit's older releases return their C pin struct
    // here, which GPIO::Init does not take: code meant for both hands GPIO::Init a
    // seed:: constant instead.
    static Pin GetPin(uint8_t pin_idx);

    AdcHandle  adc;
    DacHandle  dac;
    QSPIHandle qspi;
};
}  // namespace daisy
