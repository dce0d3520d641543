// Decoding key bytes: plain characters, and the escape sequences of the arrow keys in
// both of the forms terminals send (ESC [ A, and ESC O A in application mode), with
// any modifier parameters (ESC [ 1 ; 5 A) taken as the plain arrow.
#include "play/keys.h"

#include <cstring>

namespace huxsim
{
namespace
{
constexpr char kEscape    = '\x1b';
constexpr char kInterrupt = '\x03';  // Ctrl-C, which raw mode delivers as a byte

// The note keys in order of pitch: white keys on the middle row, black keys above.
constexpr const char* kNoteKeys = "awsedftgyhujk";

KeyEvent ButtonKey(host::PanelButton button)
{
    return {KeyEvent::Kind::Button, button};
}

// A control sequence's final byte is in 0x40-0x7e; parameters and intermediates
// come before it.
bool EndsSequence(char c)
{
    return c >= 0x40 && c <= 0x7e;
}
}  // namespace

bool operator==(const KeyEvent& a, const KeyEvent& b)
{
    return a.kind == b.kind && a.button == b.button && a.semitone == b.semitone;
}

std::vector<KeyEvent> KeyDecoder::Feed(const std::string& bytes)
{
    std::vector<KeyEvent> keys;
    for(const char c : bytes)
    {
        switch(state_)
        {
            case State::Plain: Plain(c, keys); break;
            case State::Escape:
                if(c == '[' || c == 'O')
                    state_ = State::Sequence;
                else
                {
                    // A lone Escape key means nothing here; what follows it is a key.
                    state_ = State::Plain;
                    Plain(c, keys);
                }
                break;
            case State::Sequence:
                if(EndsSequence(c))
                {
                    state_ = State::Plain;
                    SequenceEnd(c, keys);
                }
                break;
        }
    }
    return keys;
}

void KeyDecoder::Plain(char c, std::vector<KeyEvent>& keys)
{
    switch(c)
    {
        case kEscape: state_ = State::Escape; return;
        case '\r':
        case '\n':
        case ' ': keys.push_back(ButtonKey(host::PanelButton::Select)); return;
        case 'z': keys.push_back({KeyEvent::Kind::OctaveDown}); return;
        case 'x': keys.push_back({KeyEvent::Kind::OctaveUp}); return;
        case 'q':
        case 'Q':
        case kInterrupt: keys.push_back({KeyEvent::Kind::Quit}); return;
        default: break;
    }
    const char* note = c != '\0' ? std::strchr(kNoteKeys, c) : nullptr;
    if(note != nullptr)
        keys.push_back({KeyEvent::Kind::Note, host::PanelButton::None, static_cast<int>(note - kNoteKeys)});
}

void KeyDecoder::SequenceEnd(char final_byte, std::vector<KeyEvent>& keys)
{
    switch(final_byte)
    {
        case 'A': keys.push_back(ButtonKey(host::PanelButton::Up)); break;
        case 'B': keys.push_back(ButtonKey(host::PanelButton::Down)); break;
        case 'C': keys.push_back(ButtonKey(host::PanelButton::Right)); break;
        case 'D': keys.push_back(ButtonKey(host::PanelButton::Left)); break;
        default: break;  // function keys, Home, End, ...: not ours
    }
}
}  // namespace huxsim
