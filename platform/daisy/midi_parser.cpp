#include "midi_parser.h"

#include "hid_midi.h"

namespace daisy
{
namespace
{
constexpr uint8_t kSystemExclusive  = 0xF0;
constexpr uint8_t kFirstRealTime    = 0xF8;
constexpr uint8_t kFirstChannelMode = 120;
constexpr int     kNoChannel        = -1;

bool IsStatus(uint8_t byte)
{
    return byte & 0x80;
}
bool IsSystem(uint8_t status)
{
    return status >= 0xF0;
}

// Data bytes a message carries after its status byte; -1 for status bytes that
// start no message of their own (the undefined system common bytes).
int DataLength(uint8_t status)
{
    switch(status & 0xF0)
    {
        case 0xC0:
        case 0xD0: return 1;
        case 0xF0: break;
        default: return 2;
    }
    switch(status)
    {
        case 0xF1:
        case 0xF3: return 1;
        case 0xF2: return 2;
        case 0xF6: return 0;
        default: return -1;
    }
}

MidiMessageType ChannelMessageType(uint8_t status, const uint8_t* data)
{
    switch(status & 0xF0)
    {
        case 0x80: return NoteOff;
        case 0x90: return data[1] == 0 ? NoteOff : NoteOn;
        case 0xA0: return PolyphonicKeyPressure;
        case 0xB0: return data[0] >= kFirstChannelMode ? ChannelMode : ControlChange;
        case 0xC0: return ProgramChange;
        case 0xD0: return ChannelPressure;
        default: return PitchBend;
    }
}

MidiEvent RealTimeEvent(uint8_t status)
{
    MidiEvent event;
    event.type    = SystemRealTime;
    event.channel = kNoChannel;
    event.data[0] = 0;
    event.data[1] = 0;
    event.status  = status;
    return event;
}
}  // namespace

void MidiParser::Reset()
{
    status_              = 0;
    data_count_          = 0;
    in_system_exclusive_ = false;
}

bool MidiParser::Parse(uint8_t byte, MidiEvent* event)
{
    if(byte >= kFirstRealTime)
    {
        *event = RealTimeEvent(byte);
        return true;
    }
    if(!IsStatus(byte))
    {
        if(in_system_exclusive_ || status_ == 0)
            return false;
        data_[data_count_++] = byte;
        if(data_count_ < DataLength(status_))
            return false;
        Complete(event);
        return true;
    }

    // Any other status byte ends system exclusive and drops a message half
    // collected, as a receiver must when a sender was cut off mid-message.
    in_system_exclusive_ = byte == kSystemExclusive;
    data_count_          = 0;
    const int length     = DataLength(byte);
    // System exclusive, its end and the undefined system common bytes start no
    // message to collect and cancel running status.
    status_ = length < 0 ? 0 : byte;
    if(length != 0)
        return false;
    Complete(event);
    return true;
}

void MidiParser::Complete(MidiEvent* event)
{
    event->data[0] = data_count_ > 0 ? data_[0] : 0;
    event->data[1] = data_count_ > 1 ? data_[1] : 0;
    event->status  = status_;
    if(IsSystem(status_))
    {
        event->type    = SystemCommon;
        event->channel = kNoChannel;
        // System common messages never run on: later data bytes have no status.
        status_ = 0;
    }
    else
    {
        event->type    = ChannelMessageType(status_, event->data);
        event->channel = status_ & 0x0F;
    }
    data_count_ = 0;
}
}  // namespace daisy
