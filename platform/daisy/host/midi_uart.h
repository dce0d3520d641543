// Model of the MIDI UART (USART1 at 31250 baud): bytes arrive from the world at
// their times into a receive buffer that MidiUartHandler::Listen drains into the
// parser. A receive error stops reception until the next Listen restarts it.
#pragma once

#include <stdint.h>

namespace host
{
class MidiUart
{
  public:
    // One byte lasts 10 bits at 31250 baud: 320 us, 15.36 frames at 48 kHz.
    static constexpr double kByteSeconds = 10.0 / 31250.0;

    static MidiUart& Get();

    // A byte has been received completely (the world calls this at its time).
    void Arrive(uint8_t byte);
    // A framing or overrun error: reception stops; bytes in flight are lost.
    void InjectReceiveError();
};
} // namespace host
