// Standard MIDI file reader. Every length in the file is checked against the bytes
// that are really there, so a damaged file gives an error naming the offset, never a
// read past the end.
#include "formats/smf_reader.h"

#include <algorithm>
#include <map>

namespace huxsim
{
namespace
{
constexpr uint32_t kDefaultMicrosPerQuarter = 500000;  // 120 beats per minute

class ByteCursor
{
  public:
    ByteCursor(const std::vector<uint8_t>& bytes, size_t begin, size_t end)
        : bytes_(bytes), position_(begin), end_(end)
    {}

    bool   AtEnd() const { return position_ >= end_; }
    size_t Position() const { return position_; }

    uint8_t Byte(const char* what)
    {
        Need(1, what);
        return bytes_[position_++];
    }

    uint8_t PeekByte(const char* what)
    {
        Need(1, what);
        return bytes_[position_];
    }

    uint32_t BigEndian(int width, const char* what)
    {
        Need(width, what);
        uint32_t value = 0;
        for(int i = 0; i < width; ++i)
            value = value << 8 | bytes_[position_++];
        return value;
    }

    // A variable-length quantity: at most four bytes of seven bits each.
    uint32_t VariableLength(const char* what)
    {
        uint32_t value = 0;
        for(int i = 0; i < 4; ++i)
        {
            const uint8_t byte = Byte(what);
            value              = value << 7 | (byte & 0x7F);
            if((byte & 0x80) == 0)
                return value;
        }
        Fail(std::string("a variable-length number longer than four bytes in ") + what);
    }

    void Skip(uint32_t count, const char* what)
    {
        Need(count, what);
        position_ += count;
    }

    [[noreturn]] void Fail(const std::string& why) const
    {
        throw SmfError("at byte " + std::to_string(position_) + ": " + why);
    }

  private:
    void Need(size_t count, const char* what) const
    {
        if(position_ > end_ || end_ - position_ < count)
            Fail(std::string("the file ends inside ") + what);
    }

    const std::vector<uint8_t>& bytes_;
    size_t                      position_;
    size_t                      end_;
};

struct TickedMessage
{
    uint64_t             tick;
    int                  track;
    std::vector<uint8_t> bytes;
};

int DataBytesOf(uint8_t status)
{
    const uint8_t kind = status & 0xF0;
    return kind == 0xC0 || kind == 0xD0 ? 1 : 2;
}

// One track chunk: channel messages into `messages`, tempo changes into `tempi`
// (tick -> microseconds per quarter note).
void ReadTrack(ByteCursor& track, int track_number, std::vector<TickedMessage>& messages,
               std::map<uint64_t, uint32_t>& tempi)
{
    uint64_t tick           = 0;
    uint8_t  running_status = 0;
    while(!track.AtEnd())
    {
        tick += track.VariableLength("a delta time");
        uint8_t status = track.PeekByte("an event");
        if(status < 0x80)
        {
            if(running_status == 0)
                track.Fail("a data byte with no status before it (running status)");
            status = running_status;
        }
        else
        {
            track.Byte("an event");
        }

        if(status == 0xFF)
        {
            running_status        = 0;
            const uint8_t  type   = track.Byte("a meta event");
            const uint32_t length = track.VariableLength("a meta event");
            if(type == 0x2F)
                return;
            if(type == 0x51 && length == 3)
            {
                const uint32_t micros = track.BigEndian(3, "a tempo change");
                if(micros == 0)
                    track.Fail("a tempo of zero microseconds per quarter note");
                tempi[tick] = micros;
                continue;
            }
            track.Skip(length, "a meta event");
            continue;
        }
        if(status == 0xF0 || status == 0xF7)
        {
            running_status = 0;
            track.Skip(track.VariableLength("a system exclusive event"), "a system exclusive event");
            continue;
        }
        if(status > 0xF0)
            track.Fail("status byte " + std::to_string(status) + " cannot appear in a track");

        running_status = status;
        TickedMessage message{tick, track_number, {status}};
        for(int i = 0; i < DataBytesOf(status); ++i)
        {
            const uint8_t data = track.Byte("a channel message");
            if(data >= 0x80)
                track.Fail("a channel message cut short by another status byte");
            message.bytes.push_back(data);
        }
        messages.push_back(std::move(message));
    }
}

// Seconds of each tick, from the division and the merged tempo map.
class TickClock
{
  public:
    TickClock(uint16_t division, std::map<uint64_t, uint32_t> tempi) : tempi_(std::move(tempi))
    {
        if(division & 0x8000)
        {
            // SMPTE time: frames per second (negative, 29 meaning 29.97) and ticks
            // per frame; tempo changes do not apply.
            const int    fps        = -static_cast<int8_t>(division >> 8);
            const int    ticks      = division & 0xFF;
            const double rate       = fps == 29 ? 29.97 : fps;
            smpte_seconds_per_tick_ = 1.0 / (rate * ticks);
        }
        else
        {
            ticks_per_quarter_ = division;
        }
    }

    double Seconds(uint64_t tick) const
    {
        if(smpte_seconds_per_tick_ > 0.0)
            return tick * smpte_seconds_per_tick_;
        double   seconds = 0.0;
        uint64_t from    = 0;
        uint32_t tempo   = kDefaultMicrosPerQuarter;
        for(const auto& [change_tick, micros] : tempi_)
        {
            if(change_tick >= tick)
                break;
            seconds += Span(change_tick - from, tempo);
            from  = change_tick;
            tempo = micros;
        }
        return seconds + Span(tick - from, tempo);
    }

  private:
    double Span(uint64_t ticks, uint32_t micros_per_quarter) const
    {
        return static_cast<double>(ticks) * micros_per_quarter / 1e6 / ticks_per_quarter_;
    }

    std::map<uint64_t, uint32_t> tempi_;
    uint16_t                     ticks_per_quarter_      = 0;
    double                       smpte_seconds_per_tick_ = 0.0;
};
}  // namespace

std::vector<TimedMidiMessage> ReadStandardMidiFile(const std::vector<uint8_t>& file)
{
    ByteCursor header(file, 0, file.size());
    if(file.size() < 4 || header.BigEndian(4, "the header") != 0x4D546864)  // "MThd"
        throw SmfError("not a standard MIDI file (no MThd header)");
    const uint32_t header_length = header.BigEndian(4, "the header");
    if(header_length < 6)
        header.Fail("a header shorter than six bytes");
    const uint16_t format   = static_cast<uint16_t>(header.BigEndian(2, "the header"));
    const uint16_t tracks   = static_cast<uint16_t>(header.BigEndian(2, "the header"));
    const uint16_t division = static_cast<uint16_t>(header.BigEndian(2, "the header"));
    if(format > 1)
        throw SmfError("MIDI file format " + std::to_string(format)
                       + " is not supported (only formats 0 and 1)");
    if(division == 0)
        throw SmfError("a division of zero ticks per quarter note");
    if(division & 0x8000)
    {
        // SMPTE time: only the four frame rates exist, and a frame needs ticks.
        const int fps = -static_cast<int8_t>(division >> 8);
        if((fps != 24 && fps != 25 && fps != 29 && fps != 30) || (division & 0xFF) == 0)
            throw SmfError("an SMPTE division of " + std::to_string(fps) + " frames per second and "
                           + std::to_string(division & 0xFF) + " ticks per frame (rates 24, 25, 29, 30; ticks 1 or more)");
    }
    header.Skip(header_length - 6, "the header");

    std::vector<TickedMessage>   messages;
    std::map<uint64_t, uint32_t> tempi;
    int                          tracks_read = 0;
    while(tracks_read < tracks && !header.AtEnd())
    {
        const uint32_t type   = header.BigEndian(4, "a chunk header");
        const uint32_t length = header.BigEndian(4, "a chunk header");
        const size_t   begin  = header.Position();
        header.Skip(length, "a track chunk");
        if(type != 0x4D54726B)  // not "MTrk": chunks of unknown types are skipped
            continue;
        ByteCursor track(file, begin, begin + length);
        try
        {
            ReadTrack(track, tracks_read, messages, tempi);
        }
        catch(const SmfError& error)
        {
            throw SmfError("track " + std::to_string(tracks_read + 1) + ", " + error.what());
        }
        ++tracks_read;
    }
    if(tracks_read < tracks)
        throw SmfError("the header promises " + std::to_string(tracks) + " tracks, the file has "
                       + std::to_string(tracks_read));

    std::stable_sort(messages.begin(), messages.end(), [](const TickedMessage& a, const TickedMessage& b) {
        return a.tick != b.tick ? a.tick < b.tick : a.track < b.track;
    });
    const TickClock               clock(division, std::move(tempi));
    std::vector<TimedMidiMessage> timed;
    timed.reserve(messages.size());
    for(TickedMessage& message : messages)
        timed.push_back({clock.Seconds(message.tick), std::move(message.bytes)});
    return timed;
}
}  // namespace huxsim
