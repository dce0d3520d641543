// Press scripts: the front-panel buttons as a person would press them, written by
// hand, one command a line:
//
//   # comment (also after a command)
//   Right            tap a button once: Up, Down, Left, Right, Select, Upload
//   Down 3           tap it three times
//   hold Up 1.5      hold it for 1.5 s (the panel repeats and accelerates)
//   wait 250ms       let time pass (seconds, or with "s" / "ms")
//   at 4             continue at 4 s after power-on (never earlier than now)
//
// Names and keywords are case-insensitive.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace huxsim
{
enum class ScriptButton
{
    Up,
    Down,
    Left,
    Right,
    Select,
    Upload,
};

struct ScriptPress
{
    ScriptButton button;
    double       from_seconds;  // since power-on
    double       until_seconds;
};

struct PressScript
{
    std::vector<ScriptPress> presses;
    double                   end_seconds;  // where the script's time stands after its last line
};

// A line the parser does not understand; `line` counts from 1.
class ScriptError : public std::runtime_error
{
  public:
    ScriptError(int line, const std::string& message);
    int line;
};

// A tap holds the button across at least one pass of the control loop (25 ms) but
// no longer than one accepted action, then releases it long enough that the next tap
// is taken as a new press (more than 50 ms after the last action).
constexpr double kTapHoldSeconds    = 0.04;
constexpr double kTapReleaseSeconds = 0.045;

// No script reaches past a day after power-on, the longest a run can be, so a
// script's times stay finite and its presses few enough to hold in memory.
constexpr double kLongestScriptSeconds = 86400.0;

// Parses `text` into timed presses, the first starting at `start_seconds`.
PressScript ParsePressScript(const std::string& text, double start_seconds);
}  // namespace huxsim
