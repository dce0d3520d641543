// Writing the demo phrase as MIDI file bytes.
#include "world/demo_phrase.h"

#include <stddef.h>

namespace huxsim
{
namespace
{
constexpr uint16_t kTicksPerQuarter  = 480;
constexpr uint32_t kMicrosPerQuarter = 535714;  // 112 beats per minute
constexpr uint32_t kEighth           = kTicksPerQuarter / 2;
constexpr uint32_t kGate             = kEighth * 3 / 4;

// Am, F, G, E: one bar each, eight eighth notes, the last bar ending on a long note.
constexpr uint8_t kNotes[] = {45, 52, 57, 60, 64, 60, 57, 52, 41, 48, 53, 57, 60, 57, 53,
                              48, 43, 50, 55, 59, 62, 59, 55, 50, 40, 47, 52, 56, 59, 64};

void BigEndian(std::vector<uint8_t>& out, uint32_t value, int width)
{
    for(int shift = 8 * (width - 1); shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

void VariableLength(std::vector<uint8_t>& out, uint32_t value)
{
    uint8_t groups[4];
    int     count = 0;
    do
    {
        groups[count++] = value & 0x7F;
        value >>= 7;
    } while(value != 0);
    while(count > 1)
        out.push_back(groups[--count] | 0x80);
    out.push_back(groups[0]);
}

void Chunk(std::vector<uint8_t>& file, const char* type, const std::vector<uint8_t>& body)
{
    file.insert(file.end(), type, type + 4);
    BigEndian(file, static_cast<uint32_t>(body.size()), 4);
    file.insert(file.end(), body.begin(), body.end());
}

std::vector<uint8_t> TempoTrack()
{
    std::vector<uint8_t> track = {0x00, 0xFF, 0x51, 0x03};
    BigEndian(track, kMicrosPerQuarter, 3);
    track.insert(track.end(), {0x00, 0xFF, 0x2F, 0x00});
    return track;
}

// Note-on with the status once, then running status; a note ends with velocity 0.
std::vector<uint8_t> NoteTrack()
{
    std::vector<uint8_t> track = {0x00, 0x90};
    const size_t         count = sizeof kNotes;
    for(size_t i = 0; i < count; ++i)
    {
        const bool     last     = i + 1 == count;
        const uint8_t  velocity = i % 8 == 0 ? 112 : 96;
        const uint32_t length   = last ? 4 * kEighth : kGate;
        if(i > 0)
            VariableLength(track, kEighth - kGate);
        track.push_back(kNotes[i]);
        track.push_back(velocity);
        VariableLength(track, length);
        track.push_back(kNotes[i]);
        track.push_back(0x00);
    }
    track.insert(track.end(), {0x00, 0xFF, 0x2F, 0x00});
    return track;
}
}  // namespace

std::vector<uint8_t> DemoPhraseFile()
{
    std::vector<uint8_t> file;
    std::vector<uint8_t> header;
    BigEndian(header, 1, 2);  // format 1
    BigEndian(header, 2, 2);  // tracks
    BigEndian(header, kTicksPerQuarter, 2);
    Chunk(file, "MThd", header);
    Chunk(file, "MTrk", TempoTrack());
    Chunk(file, "MTrk", NoteTrack());
    return file;
}
}  // namespace huxsim
