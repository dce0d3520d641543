// A first-in first-out store of interleaved stereo frames with a fixed capacity, for
// the hand-over between the codec's 48-frame blocks and the browser's render quanta.
#pragma once

#include <stddef.h>

#include <algorithm>
#include <array>

namespace web
{
template <size_t kCapacityFrames>
class StereoFifo
{
  public:
    size_t Frames() const { return count_; }
    size_t Room() const { return kCapacityFrames - count_; }

    // Appends up to Room() frames; returns how many were taken.
    size_t Push(const float* interleaved, size_t frames)
    {
        frames = std::min(frames, Room());
        for(size_t k = 0; k < frames; ++k)
        {
            const size_t at   = (first_ + count_ + k) % kCapacityFrames;
            data_[2 * at]     = interleaved[2 * k];
            data_[2 * at + 1] = interleaved[2 * k + 1];
        }
        count_ += frames;
        return frames;
    }

    // Takes `frames` frames, silence for those it does not hold; returns how many it held.
    size_t Pop(float* interleaved, size_t frames)
    {
        const size_t held = std::min(frames, count_);
        for(size_t k = 0; k < held; ++k)
        {
            const size_t at        = (first_ + k) % kCapacityFrames;
            interleaved[2 * k]     = data_[2 * at];
            interleaved[2 * k + 1] = data_[2 * at + 1];
        }
        std::fill(interleaved + 2 * held, interleaved + 2 * frames, 0.0f);
        first_ = (first_ + held) % kCapacityFrames;
        count_ -= held;
        return held;
    }

  private:
    std::array<float, 2 * kCapacityFrames> data_{};
    size_t                                 first_ = 0;
    size_t                                 count_ = 0;
};
}  // namespace web
