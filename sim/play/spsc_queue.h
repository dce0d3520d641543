// A bounded lock-free queue between exactly two threads, one that only pushes and
// one that only pops: how audio, MIDI and key presses cross between the simulated
// MCU, the sound card's callback and the terminal without a lock either side waits on.
#pragma once

#include <stddef.h>

#include <algorithm>
#include <atomic>
#include <type_traits>
#include <vector>

namespace huxsim
{
template <typename T>
class SpscQueue
{
    static_assert(std::is_trivially_copyable_v<T>, "items are copied in and out as plain values");

  public:
    // Holds at least `capacity` items; storage is taken here, never while running.
    explicit SpscQueue(size_t capacity) : slots_(RoundUpToPowerOfTwo(capacity + 1)), mask_(slots_.size() - 1)
    {}
    SpscQueue(const SpscQueue&)            = delete;
    SpscQueue& operator=(const SpscQueue&) = delete;

    size_t Capacity() const { return mask_; }

    // Producer side. False when the queue is full.
    bool Push(const T& item) { return Push(&item, 1) == 1; }
    // Pushes as many of `count` items as fit; returns how many.
    size_t Push(const T* items, size_t count)
    {
        const size_t tail = tail_.load(std::memory_order_relaxed);
        const size_t head = head_.load(std::memory_order_acquire);
        const size_t n    = std::min(count, mask_ - ((tail - head) & mask_));
        for(size_t k = 0; k < n; ++k)
            slots_[(tail + k) & mask_] = items[k];
        tail_.store((tail + n) & mask_, std::memory_order_release);
        return n;
    }

    // Consumer side. False when the queue is empty.
    bool Pop(T& item) { return Pop(&item, 1) == 1; }
    // Pops up to `count` items into `items`; returns how many.
    size_t Pop(T* items, size_t count)
    {
        const size_t head = head_.load(std::memory_order_relaxed);
        const size_t tail = tail_.load(std::memory_order_acquire);
        const size_t n    = std::min(count, (tail - head) & mask_);
        for(size_t k = 0; k < n; ++k)
            items[k] = slots_[(head + k) & mask_];
        head_.store((head + n) & mask_, std::memory_order_release);
        return n;
    }

    // Items waiting. The other side may be moving: the producer may still count items
    // just taken, the consumer miss items just pushed, so neither is ever promised
    // more room or more items than there are.
    size_t Size() const
    {
        return (tail_.load(std::memory_order_acquire) - head_.load(std::memory_order_acquire)) & mask_;
    }

  private:
    static size_t RoundUpToPowerOfTwo(size_t n)
    {
        size_t size = 2;
        while(size < n)
            size *= 2;
        return size;
    }

    // One slot stays empty, so a full queue and an empty one differ.
    std::vector<T> slots_;
    size_t         mask_;
    // Apart, so the two threads do not fight over one cache line.
    alignas(64) std::atomic<size_t> head_{0};  // next to pop; written by the consumer
    alignas(64) std::atomic<size_t> tail_{0};  // next to fill; written by the producer
};
}  // namespace huxsim
