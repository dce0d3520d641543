// The six control inputs "C0", "C1", "G0", "G1", "P0", "P1" as render and play set
// them: each a constant level or a curve of time/level points, linearly interpolated.
// Levels are fractions of full scale (0-1), or volts with a "V" suffix (0-3.3 V).
#pragma once

#include <string>
#include <vector>

namespace huxsim
{
struct ControlPoint
{
    double seconds;
    float  fraction;
};

struct ControlInput
{
    int                       index;   // 0-5, in the order above
    std::vector<ControlPoint> points;  // one point: a constant level
};

// "C0=0.5" or "P1=1.2V" (from --control).
ControlInput ParseControlConstant(const std::string& assignment);
// "G0=curve.txt" (from --control-curve): the file holds one "SECONDS LEVEL" pair a
// line, "#" starting a comment.
ControlInput LoadControlCurve(const std::string& assignment);
}  // namespace huxsim
