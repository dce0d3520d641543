// The standard MIDI file reader: times from ticks and tempo, running status, the
// merge of tracks, and damaged files rejected with a reason instead of read past.
#include <gtest/gtest.h>

#include "formats/smf_reader.h"

using huxsim::ReadStandardMidiFile;
using huxsim::SmfError;
using huxsim::TimedMidiMessage;
using Bytes = std::vector<uint8_t>;

namespace
{
Bytes Chunk(const char* type, const Bytes& body)
{
    Bytes chunk(type, type + 4);
    for(int shift = 24; shift >= 0; shift -= 8)
        chunk.push_back(static_cast<uint8_t>(body.size() >> shift));
    chunk.insert(chunk.end(), body.begin(), body.end());
    return chunk;
}

Bytes File(uint16_t format, uint16_t division, const std::vector<Bytes>& tracks)
{
    const auto tracks_count = static_cast<uint16_t>(tracks.size());
    Bytes      file = Chunk("MThd", {0, static_cast<uint8_t>(format), static_cast<uint8_t>(tracks_count >> 8),
                                     static_cast<uint8_t>(tracks_count), static_cast<uint8_t>(division >> 8),
                                     static_cast<uint8_t>(division)});
    for(const Bytes& track : tracks)
    {
        const Bytes chunk = Chunk("MTrk", track);
        file.insert(file.end(), chunk.begin(), chunk.end());
    }
    return file;
}

const Bytes kEndOfTrack = {0x00, 0xFF, 0x2F, 0x00};

Bytes Track(Bytes events)
{
    events.insert(events.end(), kEndOfTrack.begin(), kEndOfTrack.end());
    return events;
}
}  // namespace

TEST(SmfReader, RunningStatusAndTempoChangesGiveEachMessageItsBytesAndTime)
{
    // 100 ticks a quarter: 5 ms a tick at the default 120 beats per minute, 10 ms
    // after the tempo change at tick 200.
    const Bytes file = File(
        0, 100, {Track({0x00, 0x90, 60,   100,  // note-on
                        0x64, 60,   0,          // +100: running status
                        0x00, 0xC3, 5,          // program change
                        0x64, 6,                // +100: running status, one data byte
                        0x00, 0xFF, 0x51, 3,   0x0F, 0x42, 0x40, 0x64, 0x80, 64, 0})});  // +100: note-off
    const std::vector<TimedMidiMessage> messages = ReadStandardMidiFile(file);
    ASSERT_EQ(messages.size(), 5u);
    const std::vector<Bytes>  bytes   = {{0x90, 60, 100}, {0x90, 60, 0}, {0xC3, 5}, {0xC3, 6}, {0x80, 64, 0}};
    const std::vector<double> seconds = {0.0, 0.5, 0.5, 1.0, 2.0};
    for(size_t i = 0; i < messages.size(); ++i)
    {
        EXPECT_EQ(messages[i].bytes, bytes[i]) << "message " << i;
        EXPECT_DOUBLE_EQ(messages[i].seconds, seconds[i]) << "message " << i;
    }
}

TEST(SmfReader, TheTracksOfAFormatOneFileMergeInTimeAndTrackOrderUnderOneTempoMap)
{
    const Bytes tempo  = Track({0x00, 0xFF, 0x51, 3, 0x03, 0xD0, 0x90});  // 250000 us a quarter
    const Bytes first  = Track({0x64, 0x91, 50, 1, 0x00, 0x91, 51, 1});   // ticks 100, 100
    const Bytes second = Track({0x32, 0x92, 40, 1, 0x32, 0x92, 41, 1});   // ticks 50, 100
    const std::vector<TimedMidiMessage> messages = ReadStandardMidiFile(File(1, 100, {tempo, first, second}));
    ASSERT_EQ(messages.size(), 4u);
    const std::vector<uint8_t> notes   = {40, 50, 51, 41};
    const std::vector<double>  seconds = {0.125, 0.25, 0.25, 0.25};
    for(size_t i = 0; i < messages.size(); ++i)
    {
        EXPECT_EQ(messages[i].bytes[1], notes[i]) << "message " << i;
        EXPECT_DOUBLE_EQ(messages[i].seconds, seconds[i]) << "message " << i;
    }
}

TEST(SmfReader, SystemExclusiveMetaEventsAndUnknownChunksAreSkipped)
{
    Bytes       file    = File(0, 96, {Track({0x00, 0xF0, 3,    0x43, 0x12, 0xF7,  // system exclusive
                                              0x00, 0xF7, 2,    0x01, 0x02,        // escaped bytes
                                              0x00, 0xFF, 0x01, 4,    'h',  'e',  'y', '!',  // text
                                              0x00, 0xB0, 7,    100})});                     // controller
    const Bytes unknown = Chunk("XFIH", {1, 2, 3});
    file.insert(file.begin() + 14, unknown.begin(), unknown.end());
    const std::vector<TimedMidiMessage> messages = ReadStandardMidiFile(file);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].bytes, (Bytes{0xB0, 7, 100}));
}

struct DamagedFile
{
    const char* name;
    Bytes       file;
    const char* reason;
};

void PrintTo(const DamagedFile& c, std::ostream* os)
{
    *os << c.name;
}

class DamagedFiles : public testing::TestWithParam<DamagedFile>
{};

TEST_P(DamagedFiles, AreRejectedWithTheReason)
{
    try
    {
        ReadStandardMidiFile(GetParam().file);
        FAIL() << "read without complaint";
    }
    catch(const SmfError& error)
    {
        EXPECT_NE(std::string(error.what()).find(GetParam().reason), std::string::npos) << error.what();
    }
}

Bytes Truncated(Bytes file, size_t drop)
{
    file.resize(file.size() - drop);
    return file;
}

INSTANTIATE_TEST_SUITE_P(
    SmfReader, DamagedFiles,
    testing::Values(
        DamagedFile{"Empty", {}, "not a standard MIDI file"},
        DamagedFile{
            "NotMidi", {'R', 'I', 'F', 'F', 0, 0, 0, 4, 'W', 'A', 'V', 'E'}, "not a standard MIDI file"},
        DamagedFile{"FormatTwo", File(2, 96, {Track({})}), "format 2 is not supported"},
        DamagedFile{"CutInsideTrack", Truncated(File(0, 96, {Track({0x00, 0x90, 60, 100})}), 3),
                    "ends inside a track chunk"},
        DamagedFile{"TrackLengthBeyondTheEvents", File(0, 96, {{0x00, 0x90, 60}}),
                    "track 1, at byte 25: the file ends inside a channel message"},
        DamagedFile{"FewerTracksThanPromised", Truncated(File(0, 96, {Track({}), Track({})}), 12),
                    "promises 2 tracks"},
        DamagedFile{"DeltaTimeTooLong", File(0, 96, {{0xFF, 0xFF, 0xFF, 0xFF, 0x7F}}),
                    "longer than four bytes"},
        DamagedFile{"DataWithoutStatus", File(0, 96, {Track({0x00, 60, 100})}), "no status before it"},
        DamagedFile{"RunningStatusAfterSysex",
                    File(0, 96, {Track({0x00, 0x90, 60, 1, 0x00, 0xF0, 1, 0xF7, 0x00, 61, 1})}),
                    "no status before it"},
        DamagedFile{"MessageCutByStatus", File(0, 96, {Track({0x00, 0x90, 60, 0x80, 60, 0})}), "cut short"},
        DamagedFile{"MetaLengthBeyondTrack", File(0, 96, {{0x00, 0xFF, 0x01, 0x20, 'a'}}),
                    "ends inside a meta event"}),
    [](const testing::TestParamInfo<DamagedFile>& info) { return info.param.name; });
