// The built-in input signals of --signal: a sine, white noise, an impulse a second,
// each computed from the frame number, so any block is the same whenever it is asked
// for. No library beyond the C++ one, so the browser build computes the same samples.
#pragma once

#include <stdint.h>

#include <string>

namespace huxsim
{
class BuiltinSignal
{
  public:
    // Silence.
    BuiltinSignal() = default;
    // "silence", "sine[:HZ[:LEVEL]]", "noise[:LEVEL]" (white) or "impulse[:LEVEL]"
    // (one sample each second, the first at 0.5 s); levels are linear, 1 = full scale.
    // A bad description is a SimError naming --signal.
    static BuiltinSignal Parse(const std::string& description);

    bool IsSilence() const { return kind_ == Kind::Silence; }
    // The sample of `channel` (0 left, 1 right) at `frame` frames from the start.
    float Sample(uint64_t frame, int channel) const;

  private:
    enum class Kind
    {
        Silence,
        Sine,
        Noise,
        Impulse,
    };

    Kind   kind_      = Kind::Silence;
    double frequency_ = 0.0;
    double level_     = 0.0;
};
}  // namespace huxsim
