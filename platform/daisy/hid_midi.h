// MIDI input over a UART: a byte-level parser feeding a bounded event queue.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "daisy_core.h"
#include "midi_parser.h"

namespace daisy
{
enum MidiMessageType
{
    NoteOff,
    NoteOn,
    PolyphonicKeyPressure,
    ControlChange,
    ProgramChange,
    ChannelPressure,
    PitchBend,
    SystemCommon,
    SystemRealTime,
    ChannelMode,
    MessageLast,
};

struct NoteOnEvent
{
    int     channel;
    uint8_t note;
    uint8_t velocity;
};

struct MidiEvent
{
    MidiMessageType type;
    int             channel;  // 0-15 for channel messages, -1 for system messages
    uint8_t         data[2];  // 0 where the message has fewer data bytes
    uint8_t         status;   // the status byte the message came with (0x9n for a
                              // note-on with velocity 0 reported as note-off)

    NoteOnEvent AsNoteOn() const
    {
        NoteOnEvent m;
        m.channel  = channel;
        m.note     = data[0] & 0x7f;
        m.velocity = data[1] & 0x7f;
        return m;
    }
};

class UartHandler
{
  public:
    struct Config
    {
        enum class Peripheral
        {
            USART_1,
            USART_2,
            USART_3,
            UART_4,
            UART_5,
            USART_6,
            UART_7,
            UART_8,
        };
        enum class Mode
        {
            RX,
            TX,
            TX_RX,
        };
        enum class StopBits
        {
            BITS_1,
            BITS_2,
        };
        enum class Parity
        {
            NONE,
            EVEN,
            ODD,
        };
        enum class WordLength
        {
            BITS_8,
            BITS_9,
        };

        Peripheral periph     = Peripheral::USART_1;
        Mode       mode       = Mode::TX_RX;
        uint32_t   baudrate   = 31250;
        StopBits   stopbits   = StopBits::BITS_1;
        Parity     parity     = Parity::NONE;
        WordLength wordlength = WordLength::BITS_8;
        // USART1's pins: TX PB6 (Seed pin 13), RX PB7 (Seed pin 14).
        struct PinConfig
        {
            Pin tx = Pin(PORTB, 6);
            Pin rx = Pin(PORTB, 7);
        };
        PinConfig pin_config;
    };
};

// The receive buffer of the UART holds 256 bytes, so one Listen parses at most 256
// bytes and queues at most 256 events: a caller that empties the queue after every
// Listen never loses an event. When the queue is full anyway, the newest event is
// dropped and counted; the events already queued keep their order.
class MidiUartHandler
{
  public:
    static constexpr size_t kEventQueueCapacity = 256;

    struct Config
    {
        UartHandler::Config transport_config;
    };

    // Opens the UART; the parser and the event queue start empty. Reception starts
    // with the first Listen, so bytes arriving before it are lost.
    void Init(Config config);
    // Parses every byte received since the last call and queues complete messages.
    // If reception has stopped (a receive error), resets the parser, flushes the
    // receive buffer and restarts reception: bytes in flight are lost, nothing is
    // reported.
    void Listen();
    bool HasEvents() const;
    // The oldest queued event; with the queue empty, an event of type MessageLast.
    MidiEvent PopEvent();
    // Events dropped because the queue was full, since Init.
    uint32_t DroppedEvents() const;

  private:
    void Queue(const MidiEvent& event);

    MidiParser parser_;
    MidiEvent  queue_[kEventQueueCapacity];
    size_t     queue_head_     = 0;
    size_t     queue_count_    = 0;
    uint32_t   dropped_events_ = 0;
};
}  // namespace daisy
