// The MIDI parser on byte streams as they come off a MIDI line.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "hid_midi.h"

namespace
{
using daisy::MidiEvent;
using daisy::MidiMessageType;

struct Message
{
    MidiMessageType type;
    int             channel;
    int             data0;
    int             data1;

    bool operator==(const Message& other) const
    {
        return type == other.type && channel == other.channel && data0 == other.data0 && data1 == other.data1;
    }
};

std::ostream& operator<<(std::ostream& out, const Message& m)
{
    return out << "{type " << m.type << ", channel " << m.channel << ", " << m.data0 << ", " << m.data1
               << "}";
}

Message NoteOn(int channel, int note, int velocity)
{
    return {daisy::NoteOn, channel, note, velocity};
}
Message NoteOff(int channel, int note, int velocity)
{
    return {daisy::NoteOff, channel, note, velocity};
}
Message RealTime()
{
    return {daisy::SystemRealTime, -1, 0, 0};
}
Message Common(int data0, int data1)
{
    return {daisy::SystemCommon, -1, data0, data1};
}

std::vector<MidiEvent> ParseEvents(const std::vector<uint8_t>& bytes)
{
    daisy::MidiParser      parser;
    std::vector<MidiEvent> events;
    MidiEvent              event;
    for(uint8_t byte : bytes)
    {
        if(parser.Parse(byte, &event))
            events.push_back(event);
    }
    return events;
}

std::vector<Message> Parse(const std::vector<uint8_t>& bytes)
{
    std::vector<Message> messages;
    for(const MidiEvent& e : ParseEvents(bytes))
        messages.push_back({e.type, e.channel, e.data[0], e.data[1]});
    return messages;
}

std::vector<uint8_t> Concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A system exclusive dump of `length` bytes in all, F0 and F7 included, whose
// payload looks like note messages to a parser that does not skip it.
std::vector<uint8_t> SystemExclusive(size_t length)
{
    std::vector<uint8_t> bytes{0xF0};
    const uint8_t        lookalike[] = {0x10, 0x3C, 0x64};
    while(bytes.size() < length - 1)
        bytes.push_back(lookalike[bytes.size() % 3]);
    bytes.push_back(0xF7);
    return bytes;
}

struct StreamCase
{
    const char*          name;
    std::vector<uint8_t> bytes;
    std::vector<Message> expected;
};

void PrintTo(const StreamCase& c, std::ostream* out)
{
    *out << c.name;
}

class ByteStream : public testing::TestWithParam<StreamCase>
{};

TEST_P(ByteStream, ParsesIntoTheseMessages)
{
    EXPECT_EQ(Parse(GetParam().bytes), GetParam().expected);
}

const StreamCase kStreams[] = {
    {"running_status_carries_across_note_on_and_note_off",
     {0x90, 60, 100, 64, 0, 62, 80, 0x80, 60, 0, 62, 0},
     {NoteOn(0, 60, 100), NoteOff(0, 64, 0), NoteOn(0, 62, 80), NoteOff(0, 60, 0), NoteOff(0, 62, 0)}},
    {"a_clock_between_the_data_bytes_of_a_note_leaves_the_note_whole",
     {0x90, 60, 0xF8, 100, 62, 0xF8, 0xF8, 80},
     {RealTime(), NoteOn(0, 60, 100), RealTime(), RealTime(), NoteOn(0, 62, 80)}},
    {"a_1000_byte_system_exclusive_is_skipped",
     Concat(SystemExclusive(1000), {0x90, 60, 100}),
     {NoteOn(0, 60, 100)}},
    {"a_universal_real_time_system_exclusive_is_skipped",
     {0xF0, 0x7F, 0x7F, 0xF7, 0x90, 60, 100},
     {NoteOn(0, 60, 100)}},
    {"real_time_bytes_inside_system_exclusive_come_out_and_the_dump_stays_skipped",
     {0xF0, 0x7F, 0xF8, 0x3C, 0xFE, 0x64, 0xF7, 0x90, 60, 100},
     {RealTime(), RealTime(), NoteOn(0, 60, 100)}},
    {"a_status_byte_ends_an_unterminated_system_exclusive",
     {0xF0, 0x01, 0x02, 0x90, 60, 100},
     {NoteOn(0, 60, 100)}},
    {"system_exclusive_cancels_running_status",
     {0x90, 60, 100, 0xF0, 0x01, 0xF7, 62, 80},
     {NoteOn(0, 60, 100)}},
    {"note_on_with_velocity_0_is_a_note_off_on_its_own_channel", {0x95, 64, 0}, {NoteOff(5, 64, 0)}},
    {"channel_16_is_channel_index_15",
     {0x9F, 60, 100, 0x8F, 60, 64},
     {NoteOn(15, 60, 100), NoteOff(15, 60, 64)}},
    {"data_bytes_without_a_status_are_ignored", {60, 100, 0x90, 60, 100}, {NoteOn(0, 60, 100)}},
    {"a_new_status_drops_a_half_received_message", {0x90, 60, 0x80, 61, 0}, {NoteOff(0, 61, 0)}},
    {"system_common_messages_carry_their_data",
     {0xF1, 0x25, 0xF2, 0x10, 0x20, 0xF3, 0x02, 0xF6},
     {Common(0x25, 0), Common(0x10, 0x20), Common(0x02, 0), Common(0, 0)}},
    {"system_common_cancels_running_status",
     {0x90, 60, 100, 0xF3, 0x02, 62, 80, 0xF6, 63, 80},
     {NoteOn(0, 60, 100), Common(0x02, 0), Common(0, 0)}},
    {"undefined_system_common_and_a_stray_end_of_exclusive_cancel_running_status",
     {0x90, 60, 100, 0xF4, 62, 80, 0x90, 60, 100, 0xF5, 62, 80, 0x90, 60, 100, 0xF7, 62, 80},
     {NoteOn(0, 60, 100), NoteOn(0, 60, 100), NoteOn(0, 60, 100)}},
    {"every_real_time_byte_is_a_message_of_its_own",
     {0xF8, 0xF9, 0xFA, 0xFB, 0xFC, 0xFD, 0xFE, 0xFF},
     std::vector<Message>(8, RealTime())},
    {"the_other_channel_messages_parse_to_their_own_types",
     {0xB2, 7, 100, 0xE3, 0x00, 0x40, 0xC4, 5, 0xD5, 90, 0xA6, 60, 30, 0xB7, 123, 0},
     {{daisy::ControlChange, 2, 7, 100},
      {daisy::PitchBend, 3, 0x00, 0x40},
      {daisy::ProgramChange, 4, 5, 0},
      {daisy::ChannelPressure, 5, 90, 0},
      {daisy::PolyphonicKeyPressure, 6, 60, 30},
      {daisy::ChannelMode, 7, 123, 0}}},
    {"running_status_serves_one_byte_messages",
     {0xC1, 5, 6, 7},
     {{daisy::ProgramChange, 1, 5, 0}, {daisy::ProgramChange, 1, 6, 0}, {daisy::ProgramChange, 1, 7, 0}}},
    {"controller_119_is_a_control_change_and_120_a_channel_mode_message",
     {0xB0, 119, 1, 120, 0},
     {{daisy::ControlChange, 0, 119, 1}, {daisy::ChannelMode, 0, 120, 0}}},
};

INSTANTIATE_TEST_SUITE_P(MidiParser, ByteStream, testing::ValuesIn(kStreams),
                         [](const testing::TestParamInfo<StreamCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(MidiParser, EventsKeepTheStatusByteTheyCameWith)
{
    const std::vector<MidiEvent> events = ParseEvents({0x93, 60, 0, 0xF8, 0xF2, 1, 2});
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].status, 0x93);
    EXPECT_EQ(events[1].status, 0xF8);
    EXPECT_EQ(events[2].status, 0xF2);
}

TEST(MidiParser, NoteEventsReadAsNoteOnGiveChannelNoteAndVelocity)
{
    const std::vector<MidiEvent> events = ParseEvents({0x9A, 72, 33, 72, 0});
    ASSERT_EQ(events.size(), 2u);
    const daisy::NoteOnEvent on  = events[0].AsNoteOn();
    const daisy::NoteOnEvent off = events[1].AsNoteOn();
    EXPECT_EQ(on.channel, 10);
    EXPECT_EQ(on.note, 72);
    EXPECT_EQ(on.velocity, 33);
    EXPECT_EQ(off.note, 72);
    EXPECT_EQ(off.velocity, 0);
}

TEST(MidiParser, ResetForgetsRunningStatusAndAHalfMessage)
{
    daisy::MidiParser parser;
    MidiEvent         event;
    for(uint8_t byte : {0x90, 60, 100, 62})
        parser.Parse(byte, &event);
    parser.Reset();
    for(uint8_t byte : {80, 64, 100})
        EXPECT_FALSE(parser.Parse(byte, &event));
}
}  // namespace
