// Parsing control-input constants and curve files.
#include "world/control_inputs.h"

#include <math.h>
#include <stdlib.h>

#include <iterator>
#include <sstream>

#include "formats/file_io.h"
#include "cli/sim_error.h"

namespace huxsim
{
namespace
{
constexpr const char* kInputNames[]   = {"C0", "C1", "G0", "G1", "P0", "P1"};
// In double precision: 3.3 / 3.3f is a hair above 1, which refused the documented top.
constexpr double kFullScaleVolts = 3.3;

// Splits "NAME=VALUE" and finds the input; `flag` names the option in errors.
int InputOf(const std::string& assignment, const char* flag, std::string* value)
{
    const size_t equals = assignment.find('=');
    if(equals != std::string::npos)
    {
        const std::string name = assignment.substr(0, equals);
        for(size_t k = 0; k < std::size(kInputNames); ++k)
            if(name == kInputNames[k])
            {
                *value = assignment.substr(equals + 1);
                return static_cast<int>(k);
            }
    }
    throw SimError(std::string(flag) + " " + assignment
                   + ": expected INPUT=VALUE with INPUT one of C0, C1, G0, G1, P0, P1");
}

bool ParseLevel(const std::string& text, float* fraction)
{
    char*        end   = nullptr;
    const double value = strtod(text.c_str(), &end);
    if(text.empty() || end == text.c_str() || !isfinite(value))
        return false;
    const std::string unit(end);
    double            level = value;
    if(unit == "V" || unit == "v")
        level = value / kFullScaleVolts;
    else if(!unit.empty())
        return false;
    if(level < 0.0 || level > 1.0)
        return false;
    *fraction = static_cast<float>(level);
    return true;
}

constexpr const char* kLevelRule =
    "a level is a fraction of full scale from 0 to 1, or volts from 0 to 3.3 with a V suffix";
}  // namespace

ControlInput ParseControlConstant(const std::string& assignment)
{
    std::string  value;
    ControlInput input{InputOf(assignment, "--control", &value), {}};
    float        fraction = 0.0f;
    if(!ParseLevel(value, &fraction))
        throw SimError("--control " + assignment + ": " + kLevelRule);
    input.points.push_back({0.0, fraction});
    return input;
}

ControlInput LoadControlCurve(const std::string& assignment)
{
    std::string        path;
    ControlInput       input{InputOf(assignment, "--control-curve", &path), {}};
    std::istringstream lines(ReadFileText(path));
    std::string        line;
    for(int number = 1; std::getline(lines, line); ++number)
    {
        std::istringstream words(line.substr(0, line.find('#')));
        std::string        time_text, level_text, extra;
        if(!(words >> time_text))
            continue;
        char*        end      = nullptr;
        const double seconds  = strtod(time_text.c_str(), &end);
        float        fraction = 0.0f;
        if(*end != '\0' || !isfinite(seconds) || seconds < 0.0 || !(words >> level_text)
           || !ParseLevel(level_text, &fraction) || (words >> extra))
            throw SimError(path + ":" + std::to_string(number) + ": expected \"SECONDS LEVEL\" (" + kLevelRule
                           + ")");
        // The curve is read as a timeline: a point earlier than the one before it
        // is a typing slip, not a jump back in time.
        if(!input.points.empty() && seconds < input.points.back().seconds)
            throw SimError(path + ":" + std::to_string(number) + ": time " + time_text
                           + " comes before the previous point's");
        input.points.push_back({seconds, fraction});
    }
    if(input.points.empty())
        throw SimError(path + ": a control curve needs at least one \"SECONDS LEVEL\" line");
    return input;
}
}  // namespace huxsim
