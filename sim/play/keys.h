// The computer keyboard as the unit's front panel and a note keyboard: bytes as a
// terminal sends them for each key, decoded into what the key means.
//
//   arrow keys          Left, Right, Up, Down
//   Enter, space        Select
//   a w s e d f t g y h u j k
//                       a chromatic octave from C, laid out as a piano's keys
//   z, x                an octave down, up
//   q, Ctrl-C           quit
#pragma once

#include <string>
#include <vector>

#include "host/world.h"

namespace huxsim
{
struct KeyEvent
{
    enum class Kind
    {
        Button,
        Note,
        OctaveDown,
        OctaveUp,
        Quit,
    };
    Kind              kind;
    host::PanelButton button   = host::PanelButton::None;  // Button
    int               semitone = 0;                        // Note: 0-12 above the octave's C
};

bool operator==(const KeyEvent& a, const KeyEvent& b);

class KeyDecoder
{
  public:
    // The keys in `bytes`. An escape sequence split between two calls is decoded
    // when its end arrives; bytes no key sends are skipped.
    std::vector<KeyEvent> Feed(const std::string& bytes);

  private:
    enum class State
    {
        Plain,
        Escape,    // after ESC
        Sequence,  // inside ESC [ ... or ESC O ...
    };

    void Plain(char c, std::vector<KeyEvent>& keys);
    void SequenceEnd(char final_byte, std::vector<KeyEvent>& keys);

    State state_ = State::Plain;
};
}  // namespace huxsim
