// A reference model of the MIDI line as the board receives it, written from the
// rules of the line rather than from the parser: the lengths of messages in one
// table, the receive buffer and the event queue as plain containers. The fuzz
// target compares the real parser and UART handler against it byte for byte.
#pragma once

#include <stdint.h>

#include <deque>
#include <optional>
#include <vector>

#include "hid_midi.h"

namespace fuzz_model
{
struct Message
{
    daisy::MidiMessageType type;
    int                    channel;
    uint8_t                data[2];
    uint8_t                status;

    bool operator==(const Message& o) const
    {
        return type == o.type && channel == o.channel && data[0] == o.data[0] && data[1] == o.data[1]
               && status == o.status;
    }
};

inline Message FromEvent(const daisy::MidiEvent& e)
{
    return {e.type, e.channel, {e.data[0], e.data[1]}, e.status};
}

// Data bytes after each status byte; -1 where a status byte starts no message.
inline int MessageLength(uint8_t status)
{
    static const int kChannel[8] = {2, 2, 2, 2, 1, 1, 2, -1};  // 0x8n ... 0xEn
    static const int kSystem[8]  = {-1, 1, 2, 1, -1, -1, 0, -1};  // 0xF0 ... 0xF7
    return status < 0xF0 ? kChannel[(status >> 4) - 8] : kSystem[status - 0xF0];
}

class Parser
{
  public:
    std::optional<Message> Feed(uint8_t byte)
    {
        if(byte >= 0xF8)
            return Message{daisy::SystemRealTime, -1, {0, 0}, byte};
        if(byte >= 0x80)
        {
            in_sysex_ = byte == 0xF0;
            data_.clear();
            running_ = MessageLength(byte) < 0 ? -1 : byte;
            if(MessageLength(byte) == 0)
                return Finish();
            return std::nullopt;
        }
        if(in_sysex_ || running_ < 0)
            return std::nullopt;
        data_.push_back(byte);
        if(static_cast<int>(data_.size()) < MessageLength(static_cast<uint8_t>(running_)))
            return std::nullopt;
        return Finish();
    }

    void Reset()
    {
        running_  = -1;
        in_sysex_ = false;
        data_.clear();
    }

  private:
    Message Finish()
    {
        const uint8_t s = static_cast<uint8_t>(running_);
        Message       m{daisy::SystemCommon, -1, {0, 0}, s};
        for(size_t i = 0; i < data_.size(); i++)
            m.data[i] = data_[i];
        data_.clear();
        if(s >= 0xF0)
        {
            running_ = -1;  // system common messages do not run on
            return m;
        }
        m.channel = s & 0x0F;
        switch(s >> 4)
        {
            case 0x8: m.type = daisy::NoteOff; break;
            case 0x9: m.type = m.data[1] == 0 ? daisy::NoteOff : daisy::NoteOn; break;
            case 0xA: m.type = daisy::PolyphonicKeyPressure; break;
            case 0xB: m.type = m.data[0] >= 120 ? daisy::ChannelMode : daisy::ControlChange; break;
            case 0xC: m.type = daisy::ProgramChange; break;
            case 0xD: m.type = daisy::ChannelPressure; break;
            default: m.type = daisy::PitchBend; break;
        }
        return m;
    }

    int                  running_  = -1;
    bool                 in_sysex_ = false;
    std::vector<uint8_t> data_;
};

// The UART's receive buffer and the handler's event queue: a byte that finds the
// buffer full is lost and stops reception until the next Listen, which then starts
// over with an empty buffer and a reset parser.
class Line
{
  public:
    static constexpr size_t kBuffer = 256;
    static constexpr size_t kQueue  = 256;

    void Arrive(uint8_t byte)
    {
        if(!receiving_)
            return;
        if(buffer_.size() == kBuffer)
        {
            receiving_ = false;
            return;
        }
        buffer_.push_back(byte);
    }

    void Listen()
    {
        if(!receiving_)
        {
            parser_.Reset();
            buffer_.clear();
            receiving_ = true;
        }
        for(uint8_t byte : buffer_)
        {
            std::optional<Message> m = parser_.Feed(byte);
            if(!m)
                continue;
            if(queue_.size() == kQueue)
                dropped_++;
            else
                queue_.push_back(*m);
        }
        buffer_.clear();
    }

    std::optional<Message> Pop()
    {
        if(queue_.empty())
            return std::nullopt;
        Message m = queue_.front();
        queue_.pop_front();
        return m;
    }

    uint32_t Dropped() const { return dropped_; }

  private:
    Parser               parser_;
    std::vector<uint8_t> buffer_;
    std::deque<Message>  queue_;
    bool                 receiving_ = false;
    uint32_t             dropped_   = 0;
};
}  // namespace fuzz_model
