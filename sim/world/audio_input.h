// The codec's input when no sound card feeds it: an audio file converted to 48 kHz
// stereo, or a built-in signal computed from the frame number, so any block is the
// same whenever it is asked for.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "world/builtin_signal.h"

namespace huxsim
{
class AudioInput
{
  public:
    // Silence.
    AudioInput() = default;
    // A built-in signal as --signal names it (see BuiltinSignal).
    static AudioInput FromSignal(const std::string& signal);
    // Any file libsndfile reads, mono or stereo (more channels: the first two), at
    // any rate; a conversion to 48 kHz is noted on `notes`. "-": standard input.
    static AudioInput FromFile(const std::string& path, std::ostream& notes);
    // The file at `path`, or `signal` when `path` is empty, as -i and --signal ask.
    static AudioInput FromFileOrSignal(const std::string& path, const std::string& signal,
                                       std::ostream& notes);

    // A file input starts again from its beginning each time it ends (a signal goes
    // on for ever anyway).
    void Loop() { loop_ = true; }

    // `frames` interleaved stereo frames from frame `first_frame` on (0 = power-on).
    void Fill(float* interleaved, size_t frames, uint64_t first_frame) const;
    // The length of a file input at 48 kHz; none for a signal.
    std::optional<uint64_t> LengthFrames() const;

  private:
    bool               file_ = false;
    BuiltinSignal      signal_;   // without a file
    std::vector<float> samples_;  // a file's frames, interleaved stereo at 48 kHz
    bool               loop_ = false;
};
}  // namespace huxsim
