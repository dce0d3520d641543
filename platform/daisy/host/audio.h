// Model of the codec and its DMA interrupt: 48 kHz, 48-frame interleaved stereo
// blocks, the input taken from an audio source and the output handed to a sink.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <functional>

namespace host
{
class Audio
{
  public:
    // Fills `frames` interleaved stereo frames of input starting at `first_frame`.
    using Source = std::function<void(float* interleaved, size_t frames, uint64_t first_frame)>;
    // Receives each output block as the callback left it.
    using Sink = std::function<void(const float* interleaved, size_t frames, uint64_t first_frame)>;

    static Audio& Get();

    void SetSource(Source source); // default: silence
    void SetSink(Sink sink);       // default: discard
    bool Started() const;
    // Host time the callback took, per block, for the cost summary.
    double LastBlockSeconds() const;
};
} // namespace host
