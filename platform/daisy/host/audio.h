// Model of the codec and its DMA interrupt: 48 kHz, 48-frame interleaved stereo
// blocks, the input taken from an audio source and the output handed to a sink.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <functional>

#include "../daisy_seed_board.h"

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

    void SetSource(Source source);  // default: silence
    void SetSink(Sink sink);        // default: discard
    bool Started() const;
    // Host time the callback took, per block, for the cost summary.
    double   LastBlockSeconds() const;
    double   WorstBlockSeconds() const;
    double   TotalBlockSeconds() const;
    uint64_t Blocks() const;

    // The board starts the interrupt; blocks run from the next block boundary on.
    void Start(daisy::AudioHandle::InterleavingAudioCallback callback);
    // One interrupt: the block of frames [first_frame, first_frame + 48) through the
    // source, the callback and the sink. The clock calls this at each boundary.
    void RunBlock(uint64_t first_frame);
    // For a firmware that runs elsewhere (the Cortex-M7 target): the input of the block
    // from `first_frame` (96 floats) as the source gives it, and a block its callback
    // computed, to the sink, as one from RunBlock would go.
    void Input(float* interleaved, uint64_t first_frame);
    void Replay(const float* interleaved, uint64_t first_frame);

  private:
    Audio() = default;

    daisy::AudioHandle::InterleavingAudioCallback callback_ = nullptr;
    Source                                        source_;
    Sink                                          sink_;
    double                                        last_seconds_  = 0.0;
    double                                        worst_seconds_ = 0.0;
    double                                        total_seconds_ = 0.0;
    uint64_t                                      blocks_        = 0;
};
}  // namespace host
