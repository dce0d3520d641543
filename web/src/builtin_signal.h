// The built-in input signals of `huxsim render --signal`, for the page and for the
// offline render: the same definitions (a sine, white noise, an impulse a second),
// computed from the frame number, so a render with one gives huxsim's samples. The
// desktop's own reader of them shares a file with its audio-file reader, which needs
// libraries the browser has not; the browser tests hold the two to the same samples.
#pragma once

#include <stdint.h>

#include <string>

namespace web
{
class BuiltinSignal
{
  public:
    enum class Kind
    {
        Silence,
        Sine,
        Noise,
        Impulse,
    };

    // "silence", "sine[:HZ[:LEVEL]]", "noise[:LEVEL]" or "impulse[:LEVEL]", with
    // huxsim's defaults (440 Hz at 0.5, noise at 0.25, impulses at 1). Throws
    // std::invalid_argument naming what is wrong.
    static BuiltinSignal Parse(const std::string& description);

    // The sample of `channel` (0 left, 1 right) at `frame` frames from the start.
    float Sample(uint64_t frame, int channel) const;

  private:
    Kind   kind_      = Kind::Silence;
    double frequency_ = 0.0;
    double level_     = 0.0;
};
}  // namespace web
