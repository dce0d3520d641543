// daisy::MidiUartHandler on the host: the parser and the event queue run as on the
// board, fed from the UART model's receive buffer.
#include "../hid_midi.h"

#include "midi_uart.h"

namespace daisy
{
void MidiUartHandler::Init(Config config)
{
    host::MidiUart::Get().Open(config.transport_config);
    parser_.Reset();
    queue_head_     = 0;
    queue_count_    = 0;
    dropped_events_ = 0;
}

void MidiUartHandler::Listen()
{
    host::MidiUart& uart = host::MidiUart::Get();
    if(!uart.Receiving())
    {
        // Whatever the parser held belongs to bytes that will never come.
        parser_.Reset();
        uart.RestartReception();
    }
    uint8_t   byte;
    MidiEvent event;
    while(uart.Read(&byte))
    {
        if(parser_.Parse(byte, &event))
            Queue(event);
    }
}

bool MidiUartHandler::HasEvents() const
{
    return queue_count_ > 0;
}

MidiEvent MidiUartHandler::PopEvent()
{
    if(queue_count_ == 0)
        return MidiEvent{MessageLast, -1, {0, 0}, 0};
    const MidiEvent event = queue_[queue_head_];
    queue_head_           = (queue_head_ + 1) % kEventQueueCapacity;
    --queue_count_;
    return event;
}

uint32_t MidiUartHandler::DroppedEvents() const
{
    return dropped_events_;
}

void MidiUartHandler::Queue(const MidiEvent& event)
{
    if(queue_count_ == kEventQueueCapacity)
    {
        ++dropped_events_;
        return;
    }
    queue_[(queue_head_ + queue_count_) % kEventQueueCapacity] = event;
    ++queue_count_;
}
}  // namespace daisy
