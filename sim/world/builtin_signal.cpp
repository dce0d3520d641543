// The built-in signals, sample by sample.
#include "world/builtin_signal.h"

#include <math.h>
#include <stdlib.h>

#include <vector>

#include "cli/sim_error.h"
#include "host/clock.h"

namespace huxsim
{
namespace
{
constexpr double   kRate          = host::kSampleRate;
constexpr uint64_t kImpulsePeriod = host::kSampleRate;      // one a second
constexpr uint64_t kImpulseFirst  = host::kSampleRate / 2;  // the first at 0.5 s

// A number from a signal description, with its name and range for the error message.
double SignalNumber(const std::string& text, const std::string& signal, const char* what, double low,
                    double high)
{
    char*        end   = nullptr;
    const double value = strtod(text.c_str(), &end);
    if(text.empty() || *end != '\0' || !isfinite(value) || value < low || value > high)
        throw SimError("--signal " + signal + ": " + what + " must be a number from " + std::to_string(low)
                       + " to " + std::to_string(high) + ", not \"" + text + "\"");
    return value;
}

std::vector<std::string> SplitColons(const std::string& signal)
{
    std::vector<std::string> parts;
    size_t                   start = 0;
    for(size_t colon; (colon = signal.find(':', start)) != std::string::npos; start = colon + 1)
        parts.push_back(signal.substr(start, colon - start));
    parts.push_back(signal.substr(start));
    return parts;
}

// White noise as a pure function of the sample index (SplitMix64), uniform in [-1, 1).
float NoiseAt(uint64_t index)
{
    uint64_t z = index + 0x9E3779B97F4A7C15ull;
    z          = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z          = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return static_cast<float>(static_cast<double>(z >> 11) / 4503599627370496.0 - 1.0);
}
}  // namespace

BuiltinSignal BuiltinSignal::Parse(const std::string& description)
{
    const std::vector<std::string> parts = SplitColons(description);
    const std::string&             name  = parts[0];
    BuiltinSignal                  signal;
    auto                           arguments = [&](size_t most) {
        if(parts.size() - 1 > most)
            throw SimError("--signal " + description + ": too many values after \"" + name + "\"");
    };
    if(name == "silence")
    {
        arguments(0);
        return signal;
    }
    if(name == "sine")
    {
        arguments(2);
        signal.kind_ = Kind::Sine;
        signal.frequency_ =
            parts.size() > 1 ? SignalNumber(parts[1], description, "the frequency", 0.0, 24000.0) : 440.0;
        signal.level_ = parts.size() > 2 ? SignalNumber(parts[2], description, "the level", 0.0, 1.0) : 0.5;
        return signal;
    }
    if(name == "noise" || name == "impulse")
    {
        arguments(1);
        signal.kind_  = name == "noise" ? Kind::Noise : Kind::Impulse;
        signal.level_ = parts.size() > 1 ? SignalNumber(parts[1], description, "the level", 0.0, 1.0)
                                         : (name == "noise" ? 0.25 : 1.0);
        return signal;
    }
    throw SimError(
        "--signal " + description
        + ": unknown signal (expected silence, sine[:HZ[:LEVEL]], noise[:LEVEL] or impulse[:LEVEL])");
}

float BuiltinSignal::Sample(uint64_t frame, int channel) const
{
    switch(kind_)
    {
        case Kind::Sine: return static_cast<float>(level_ * sin(2.0 * M_PI * frequency_ * (frame / kRate)));
        case Kind::Noise: return static_cast<float>(level_ * NoiseAt(2 * frame + channel));
        case Kind::Impulse:
            return frame >= kImpulseFirst && (frame - kImpulseFirst) % kImpulsePeriod == 0
                       ? static_cast<float>(level_)
                       : 0.0f;
        case Kind::Silence: break;
    }
    return 0.0f;
}
}  // namespace huxsim
