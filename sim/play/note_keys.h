// The note keys as a MIDI keyboard. A terminal sends no key-up, so a note ends after a
// while, or when another note key is pressed; the same key again (a held key, which
// the terminal repeats) keeps its note sounding instead of striking it again.
#pragma once

#include <stdint.h>

#include <vector>

#include "play/keys.h"

namespace huxsim
{
using MidiBytes = std::vector<uint8_t>;

class NoteKeys
{
  public:
    static constexpr double kNoteSeconds  = 0.3;
    static constexpr int    kVelocity     = 100;
    static constexpr int    kLowestOctave = 0, kHighestOctave = 8, kFirstOctave = 4;

    // The MIDI messages (channel 1) a note or octave key sends at `now`.
    std::vector<MidiBytes> Key(const KeyEvent& key, uint64_t now);
    // The note-off of a note whose time is up.
    std::vector<MidiBytes> Update(uint64_t now);
    // The octave of the key "a", whose C is MIDI note 12 * (octave + 1).
    int Octave() const { return octave_; }

  private:
    int      octave_    = kFirstOctave;
    int      sounding_  = -1;  // the note on, if any
    uint64_t off_frame_ = 0;
};
}  // namespace huxsim
