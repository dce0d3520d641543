// The latest value of something one thread keeps updating and another thread reads
// when it likes: three copies, handed between the two by one atomic exchange, so the
// writer never waits and the reader always gets one whole, recent value.
#pragma once

#include <stdint.h>

#include <atomic>

namespace huxsim
{
template <typename T>
class TripleBuffer
{
  public:
    TripleBuffer()                               = default;
    TripleBuffer(const TripleBuffer&)            = delete;
    TripleBuffer& operator=(const TripleBuffer&) = delete;

    // Writer side: the value to fill in, then Publish() to hand it over.
    T&   Back() { return slots_[back_]; }
    void Publish() { back_ = middle_.exchange(back_ | kFresh, std::memory_order_acq_rel) & kIndex; }

    // Reader side: the most recent published value (a default T before the first).
    // Returns whether it is newer than what the last call returned.
    bool Read(T& value)
    {
        const bool fresh = (middle_.load(std::memory_order_relaxed) & kFresh) != 0;
        if(fresh)
            front_ = middle_.exchange(front_, std::memory_order_acq_rel) & kIndex;
        value = slots_[front_];
        return fresh;
    }

  private:
    static constexpr uint8_t kIndex = 0x3;
    static constexpr uint8_t kFresh = 0x4;  // the middle slot holds a value not read yet

    T                    slots_[3]{};
    uint8_t              back_  = 0;  // the writer's own
    uint8_t              front_ = 1;  // the reader's own
    std::atomic<uint8_t> middle_{2};
};
}  // namespace huxsim
