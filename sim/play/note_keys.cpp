// Note-on and note-off from key presses, timed in simulated frames.
#include "play/note_keys.h"

#include <algorithm>

#include "world/world_setup.h"

namespace huxsim
{
namespace
{
constexpr uint8_t kNoteOn          = 0x90;
constexpr uint8_t kNoteOff         = 0x80;
constexpr uint8_t kReleaseVelocity = 64;
}  // namespace

std::vector<MidiBytes> NoteKeys::Key(const KeyEvent& key, uint64_t now)
{
    switch(key.kind)
    {
        case KeyEvent::Kind::OctaveDown: octave_ = std::max(octave_ - 1, kLowestOctave); return {};
        case KeyEvent::Kind::OctaveUp: octave_ = std::min(octave_ + 1, kHighestOctave); return {};
        case KeyEvent::Kind::Note: break;
        default: return {};
    }
    const int note = 12 * (octave_ + 1) + key.semitone;
    off_frame_     = now + FrameAt(kNoteSeconds);
    if(note == sounding_)
        return {};
    std::vector<MidiBytes> messages;
    if(sounding_ >= 0)
        messages.push_back({kNoteOff, static_cast<uint8_t>(sounding_), kReleaseVelocity});
    messages.push_back({kNoteOn, static_cast<uint8_t>(note), kVelocity});
    sounding_ = note;
    return messages;
}

std::vector<MidiBytes> NoteKeys::Update(uint64_t now)
{
    if(sounding_ < 0 || now < off_frame_)
        return {};
    const uint8_t note = static_cast<uint8_t>(sounding_);
    sounding_          = -1;
    return {{kNoteOff, note, kReleaseVelocity}};
}
}  // namespace huxsim
