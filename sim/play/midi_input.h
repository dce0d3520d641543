// Live MIDI from a port of the computer's MIDI system (RtMidi), handed to the
// simulated board's thread through a lock-free queue.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "play/spsc_queue.h"

class RtMidiIn;

namespace huxsim
{
// One channel or system-common message; longer ones (system exclusive) are not
// passed on, as the firmware has no use for them.
struct MidiMessage
{
    uint8_t bytes[3];
    uint8_t size;
};

// The port `wanted` names: its number as --list-midi shows it, or a part of its name
// (in any case) that exactly one port's name holds. SimError otherwise.
size_t ChooseMidiPort(const std::vector<std::string>& names, const std::string& wanted);

// The MIDI input ports, one a line with their numbers; SimError when the computer
// has no MIDI system to ask.
std::string ListMidiInputs();

class MidiInput
{
  public:
    // Opens the port `wanted` names; its messages go into `messages` from then on
    // (dropped while the queue is full).
    MidiInput(const std::string& wanted, SpscQueue<MidiMessage>& messages);
    ~MidiInput();
    MidiInput(const MidiInput&)            = delete;
    MidiInput& operator=(const MidiInput&) = delete;

    const std::string& PortName() const { return port_name_; }

  private:
    static void Arrived(double delta_seconds, std::vector<unsigned char>* message, void* self);

    SpscQueue<MidiMessage>&   messages_;
    std::unique_ptr<RtMidiIn> port_;
    std::string               port_name_;
};
}  // namespace huxsim
