// Byte-level MIDI parser: turns the received byte stream into complete messages,
// as a receiver on a MIDI line has to (running status, real-time bytes anywhere).
// Included by the firmware through hid_midi.h, so it stays within C++14.
#pragma once

#include <stdint.h>

namespace daisy
{
struct MidiEvent;

class MidiParser
{
  public:
    // Back to power-up: no status, nothing collected, not inside system exclusive.
    void Reset();

    // Feeds one received byte. Returns true and fills `event` when the byte
    // completes a message. Rules of the line:
    // - Running status: data bytes after a complete channel message repeat its
    //   status, so note-on and note-off can share one status byte.
    // - Real-time bytes (0xF8-0xFF) are messages of their own wherever they come,
    //   even between the data bytes of a message or inside system exclusive, and
    //   leave what they interrupt untouched.
    // - System exclusive (0xF0 ... 0xF7, any length) is skipped; any other status
    //   byte also ends it.
    // - System common messages (0xF1, 0xF2, 0xF3, 0xF6) cancel running status;
    //   the undefined 0xF4 and 0xF5 only cancel it.
    // - Data bytes with no status to belong to are ignored.
    // - Note-on with velocity 0 is reported as note-off on its channel, and
    //   controllers 120-127 as channel mode messages.
    bool Parse(uint8_t byte, MidiEvent* event);

  private:
    void Complete(MidiEvent* event);

    uint8_t status_              = 0;  // of the message being collected; 0 = none
    uint8_t data_[2]             = {0, 0};
    uint8_t data_count_          = 0;
    bool    in_system_exclusive_ = false;
};
}  // namespace daisy
