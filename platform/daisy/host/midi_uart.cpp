// The MIDI UART model: the line's bytes into the receive buffer, and the errors that
// stop reception.
#include "midi_uart.h"

namespace host
{
namespace
{
using UartConfig = daisy::UartHandler::Config;

constexpr daisy::Pin kMidiRxPin(daisy::PORTB, 7);
}  // namespace

// The ring's counts run free and wrap at 2^32, which only a power of two divides.
static_assert((MidiUart::kReceiveBufferSize & (MidiUart::kReceiveBufferSize - 1)) == 0,
              "the receive buffer's size is a power of two");

MidiUart& MidiUart::Get()
{
    static MidiUart uart;
    return uart;
}

void MidiUart::Arrive(uint8_t byte)
{
    if(!Receiving() || !OnMidiLine())
        return;
    const uint32_t tail = tail_.load(std::memory_order_relaxed);
    if(!MatchesLineFormat() || tail - head_.load(std::memory_order_acquire) == buffer_.size())
    {
        receiving_.store(false, std::memory_order_release);
        return;
    }
    buffer_[tail % buffer_.size()] = byte;
    tail_.store(tail + 1, std::memory_order_release);
}

void MidiUart::InjectReceiveError()
{
    receiving_.store(false, std::memory_order_release);
}

void MidiUart::Open(const daisy::UartHandler::Config& config)
{
    // Reception stops before the configuration changes under a byte arriving.
    receiving_.store(false, std::memory_order_release);
    config_ = config;
    opened_ = true;
    Flush();
}

void MidiUart::RestartReception()
{
    Flush();
    receiving_.store(opened_, std::memory_order_release);
}

bool MidiUart::Read(uint8_t* byte)
{
    const uint32_t head = head_.load(std::memory_order_relaxed);
    if(head == tail_.load(std::memory_order_acquire))
        return false;
    *byte = buffer_[head % buffer_.size()];
    head_.store(head + 1, std::memory_order_release);
    return true;
}

bool MidiUart::OnMidiLine() const
{
    return config_.periph == UartConfig::Peripheral::USART_1 && config_.mode != UartConfig::Mode::TX
           && config_.pin_config.rx == kMidiRxPin;
}

bool MidiUart::MatchesLineFormat() const
{
    return config_.baudrate == kBaudRate && config_.wordlength == UartConfig::WordLength::BITS_8
           && config_.parity == UartConfig::Parity::NONE;
}

void MidiUart::Flush()
{
    head_.store(tail_.load(std::memory_order_acquire), std::memory_order_release);
}
}  // namespace host
