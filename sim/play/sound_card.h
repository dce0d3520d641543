// The computer's sound card (RtAudio) as the codec's far side: the board's output
// blocks go to it through a lock-free ring, and its input, when one is chosen, comes
// back through another. The ring's depth is what paces the simulated board: the
// board's thread waits while the ring is full, so simulated time keeps to the card's.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "play/spsc_queue.h"

class RtAudio;

namespace huxsim
{
struct SoundCardChoice
{
    std::optional<unsigned int> output_device;  // none: the system's default
    std::optional<unsigned int> input_device;   // none: no input from the card
};

// The devices, one a line with their numbers; SimError when there is no sound system.
std::string ListAudioDevices();

class SoundCard
{
  public:
    // Opens a 48 kHz stereo stream; SimError naming the problem when there is no
    // device, the chosen one does not exist, or it cannot run at 48 kHz.
    explicit SoundCard(const SoundCardChoice& choice);
    ~SoundCard();
    SoundCard(const SoundCard&)            = delete;
    SoundCard& operator=(const SoundCard&) = delete;

    void Start();
    // "NAME, N-frame buffer" for the status shown at the start.
    const std::string& Description() const { return description_; }

    // The board's thread: hands over an output block, waiting for room in the ring
    // (gives up, dropping the block, once `stop` is set).
    void Play(const float* interleaved, size_t frames, const std::atomic<bool>& stop);
    // The board's thread: an input block, silence where the card has not caught up.
    void Record(float* interleaved, size_t frames);
    bool Records() const { return input_channels_ > 0; }
    // Card buffers that found too little output waiting, once output had begun.
    uint64_t Underruns() const { return underruns_.load(std::memory_order_relaxed); }

  private:
    static int Callback(void* output, void* input, unsigned int frames, double stream_seconds,
                        unsigned int status, void* self);
    void       Fill(float* output, unsigned int frames);
    void       Take(const float* input, unsigned int frames);

    std::unique_ptr<RtAudio> audio_;
    std::string              description_;
    unsigned int             input_channels_ = 0;
    size_t                   most_waiting_   = 0;  // floats of output the ring is let hold
    SpscQueue<float>         output_;
    SpscQueue<float>         input_;
    std::atomic<uint64_t>    underruns_{0};
    bool                     output_begun_ = false;  // the card's callback thread's own
};
}  // namespace huxsim
