// The lock-free hand-overs between play's threads: the single-producer,
// single-consumer queue and the triple buffer, each driven from two real threads.
#include <stdint.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "play/spsc_queue.h"
#include "play/triple_buffer.h"

using huxsim::SpscQueue;
using huxsim::TripleBuffer;

namespace
{
constexpr uint32_t kItems = 300000;
}

TEST(SpscQueue, HoldsItsCapacityRefusesOneMoreAndGivesItemsBackInOrder)
{
    SpscQueue<int> queue(5);
    ASSERT_GE(queue.Capacity(), 5u);
    const size_t capacity = queue.Capacity();
    for(size_t k = 0; k < capacity; ++k)
        EXPECT_TRUE(queue.Push(static_cast<int>(k)));
    EXPECT_FALSE(queue.Push(-1));
    EXPECT_EQ(queue.Size(), capacity);

    int item = -1;
    for(size_t k = 0; k < capacity; ++k)
    {
        ASSERT_TRUE(queue.Pop(item));
        EXPECT_EQ(item, static_cast<int>(k));
    }
    EXPECT_FALSE(queue.Pop(item));
    EXPECT_EQ(queue.Size(), 0u);
}

TEST(SpscQueue, BulkPushAndPopTakeWhatFitsAcrossTheWrap)
{
    SpscQueue<int>   queue(7);
    const size_t     capacity = queue.Capacity();
    std::vector<int> in(capacity + 3);
    for(size_t k = 0; k < in.size(); ++k)
        in[k] = static_cast<int>(k);
    std::vector<int> out(in.size(), -1);

    // Half in and out first, so the next bulk push wraps around the end of storage.
    ASSERT_EQ(queue.Push(in.data(), capacity / 2), capacity / 2);
    ASSERT_EQ(queue.Pop(out.data(), capacity), capacity / 2);
    EXPECT_EQ(queue.Push(in.data(), in.size()), capacity);
    EXPECT_EQ(queue.Pop(out.data(), out.size()), capacity);
    EXPECT_EQ(std::vector<int>(out.begin(), out.begin() + capacity),
              std::vector<int>(in.begin(), in.begin() + capacity));
}

TEST(SpscQueue, ItemsPassedBetweenTwoThreadsArriveAllAndInOrder)
{
    // A small queue, so both threads keep finding it full or empty.
    SpscQueue<uint32_t> queue(64);
    std::thread         producer([&] {
        uint32_t next = 0;
        while(next < kItems)
        {
            // Single and bulk pushes, as the sound card's ring and the key queue use.
            if(next % 3 == 0)
            {
                uint32_t batch[5];
                for(uint32_t k = 0; k < 5; ++k)
                    batch[k] = next + k;
                next += static_cast<uint32_t>(queue.Push(batch, std::min<uint32_t>(5, kItems - next)));
            }
            else if(queue.Push(next))
                ++next;
        }
    });

    uint32_t expected = 0;
    bool     in_order = true;
    while(expected < kItems)
    {
        uint32_t     got[7];
        const size_t n = queue.Pop(got, 7);
        for(size_t k = 0; k < n; ++k)
            in_order = in_order && got[k] == expected++;
    }
    producer.join();
    EXPECT_TRUE(in_order);
    EXPECT_EQ(queue.Size(), 0u);
}

namespace
{
// Every field the same number, so a value put together from two writes shows.
struct Stamped
{
    uint64_t fields[8] = {};
};
}  // namespace

TEST(TripleBuffer, TheReaderGetsWholeValuesThatNeverGoBackInTime)
{
    TripleBuffer<Stamped> buffer;
    std::atomic<bool>     done{false};
    std::thread           writer([&] {
        for(uint64_t stamp = 1; stamp <= kItems; ++stamp)
        {
            for(uint64_t& field : buffer.Back().fields)
                field = stamp;
            buffer.Publish();
        }
        done.store(true);
    });

    uint64_t last  = 0;
    bool     whole = true, forward = true;
    Stamped  value;
    while(!done.load())
    {
        if(!buffer.Read(value))
            continue;
        for(uint64_t field : value.fields)
            whole = whole && field == value.fields[0];
        forward = forward && value.fields[0] > last;
        last    = value.fields[0];
    }
    writer.join();
    buffer.Read(value);
    EXPECT_TRUE(whole);
    EXPECT_TRUE(forward);
    EXPECT_EQ(value.fields[0], kItems);  // the last value written is the one kept
}

TEST(TripleBuffer, ReadSaysWhetherTheValueIsNew)
{
    TripleBuffer<int> buffer;
    int               value = -1;
    EXPECT_FALSE(buffer.Read(value));
    EXPECT_EQ(value, 0);
    buffer.Back() = 7;
    buffer.Publish();
    EXPECT_TRUE(buffer.Read(value));
    EXPECT_EQ(value, 7);
    EXPECT_FALSE(buffer.Read(value));
    EXPECT_EQ(value, 7);
}
