// Reader of standard MIDI files (format 0 and 1): the channel messages of all tracks
// merged into one list with their times in seconds, tempo changes honoured.
#pragma once

#include <stdint.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace huxsim
{
struct TimedMidiMessage
{
    double               seconds;  // from the start of the file
    std::vector<uint8_t> bytes;    // status byte and data bytes, as sent on the line
};

// A file that is not a standard MIDI file or is damaged; the message says where.
class SmfError : public std::runtime_error
{
  public:
    using std::runtime_error::runtime_error;
};

// Channel messages only: meta events (tempo, end of track, texts) and system
// exclusive are read and skipped. Messages at the same time keep track order, and
// file order within a track.
std::vector<TimedMidiMessage> ReadStandardMidiFile(const std::vector<uint8_t>& file);
}  // namespace huxsim
