// Model of the MIDI UART (USART1 at 31250 baud): bytes arrive from the world at
// their times into a receive buffer that MidiUartHandler::Listen drains into the
// parser. A receive error stops reception until the next Listen restarts it.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <array>
#include <atomic>

#include "../hid_midi.h"

namespace host
{
class MidiUart
{
  public:
    static constexpr uint32_t kBaudRate = 31250;  // of the MIDI line
    // One byte lasts 10 bits (start, 8 data, stop): 320 us, 15.36 frames at 48 kHz.
    static constexpr double kByteSeconds = 10.0 / kBaudRate;
    // Holds more than 80 ms of a saturated MIDI line, over three passes of a
    // control loop that listens every 25 ms.
    static constexpr size_t kReceiveBufferSize = 256;

    static MidiUart& Get();

    // The world's side.
    // A byte has been received completely (the world calls this at its time). It
    // is lost unless reception runs on a UART opened on the MIDI line (USART1, RX
    // on PB7). A UART set to another format than the line's (31250 baud, 8 data
    // bits, no parity) takes it as a framing error, and a byte that finds the
    // receive buffer full is an overrun: either way the byte is lost and reception
    // stops, so the parser is reset before it sees a stream with a hole in it.
    void Arrive(uint8_t byte);
    // A framing or overrun error: reception stops; bytes in flight are lost.
    void InjectReceiveError();

    // The driver's side (MidiUartHandler).
    // Configures the UART, with the receive buffer empty and reception stopped.
    void Open(const daisy::UartHandler::Config& config);
    bool Receiving() const { return receiving_.load(std::memory_order_acquire); }
    // Flushes the receive buffer and starts reception.
    void RestartReception();
    // Takes the oldest received byte; false when the buffer is empty.
    bool Read(uint8_t* byte);

  private:
    bool OnMidiLine() const;
    bool MatchesLineFormat() const;
    void Flush();

    // On the Cortex-M7 target bytes arrive from the audio interrupt while the program
    // reads them: the buffer is a single-producer, single-consumer ring in which
    // Arrive only moves the tail and the driver's side only moves the head, both
    // free-running counts, so neither side ever undoes the other's update.
    daisy::UartHandler::Config              config_;
    bool                                    opened_ = false;
    std::atomic<bool>                       receiving_{false};
    std::array<uint8_t, kReceiveBufferSize> buffer_{};
    std::atomic<uint32_t>                   head_{0};
    std::atomic<uint32_t>                   tail_{0};
};
}  // namespace host
