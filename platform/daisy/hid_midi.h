// MIDI input over a UART: a byte-level parser feeding a bounded event queue.
#pragma once

#include <stddef.h>
#include <stdint.h>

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
    int             channel; // 0-15 for channel messages
    uint8_t         data[2];
    uint8_t         status;  // the status byte the message came with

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

        Peripheral periph    = Peripheral::USART_1;
        Mode       mode      = Mode::TX_RX;
        uint32_t   baudrate  = 31250;
        StopBits   stopbits  = StopBits::BITS_1;
        Parity     parity    = Parity::NONE;
        WordLength wordlength = WordLength::BITS_8;
        // Pins of USART1: RX PB7 (Seed pin 14), TX PB6 (Seed pin 13).
    };
};

class MidiUartHandler
{
  public:
    struct Config
    {
        UartHandler::Config transport_config;
    };

    void Init(Config config);
    // Parses every byte received since the last call and queues complete messages.
    // If reception has stopped (a receive error), resets the parser, flushes the
    // receive buffer and restarts reception.
    void Listen();
    bool      HasEvents() const;
    MidiEvent PopEvent();
};
} // namespace daisy
