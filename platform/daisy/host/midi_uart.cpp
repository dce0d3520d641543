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

MidiUart& MidiUart::Get()
{
    static MidiUart uart;
    return uart;
}

void MidiUart::Arrive(uint8_t byte)
{
    if(!receiving_ || !OnMidiLine())
        return;
    if(!MatchesLineFormat() || count_ == buffer_.size())
    {
        receiving_ = false;
        return;
    }
    buffer_[(head_ + count_) % buffer_.size()] = byte;
    ++count_;
}

void MidiUart::InjectReceiveError()
{
    receiving_ = false;
}

void MidiUart::Open(const daisy::UartHandler::Config& config)
{
    config_    = config;
    opened_    = true;
    receiving_ = false;
    Flush();
}

void MidiUart::RestartReception()
{
    Flush();
    receiving_ = opened_;
}

bool MidiUart::Read(uint8_t* byte)
{
    if(count_ == 0)
        return false;
    *byte = buffer_[head_];
    head_ = (head_ + 1) % buffer_.size();
    --count_;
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
    head_  = 0;
    count_ = 0;
}
}  // namespace host
