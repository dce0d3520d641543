// The simulated clock and the audio interrupt it runs at each millisecond boundary.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "daisy_seed.h"
#include "host/audio.h"
#include "host/clock.h"
#include "host/world.h"

namespace
{
using host::Clock;

daisy::DaisySeed         board;
std::vector<std::string> order;
std::vector<size_t>      callback_sizes;
std::vector<uint64_t>    sink_first_frames;

void RecordingCallback(const float* in, float* out, size_t size)
{
    callback_sizes.push_back(size);
    order.push_back("callback " + std::to_string(static_cast<int>(in[0])));
    for(size_t i = 0; i < size; ++i)
        out[i] = -in[i];
}

void RecordBlocks()
{
    host::Audio::Get().SetSource([](float* in, size_t frames, uint64_t first_frame) {
        order.push_back("source " + std::to_string(first_frame));
        for(size_t i = 0; i < 2 * frames; ++i)
            in[i] = static_cast<float>(first_frame);
    });
    host::Audio::Get().SetSink([](const float* out, size_t, uint64_t first_frame) {
        order.push_back("sink " + std::to_string(static_cast<int>(-out[95])));
        sink_first_frames.push_back(first_frame);
    });
}

TEST(Clock, AudioBlocksRunOncePerMillisecondOnlyAfterAudioStarts)
{
    RecordBlocks();
    board.DelayMs(3);
    EXPECT_TRUE(callback_sizes.empty());
    EXPECT_FALSE(host::Audio::Get().Started());

    board.StartAudio(RecordingCallback);
    board.DelayMs(4);
    EXPECT_EQ(callback_sizes, (std::vector<size_t>{96, 96, 96, 96}));
    EXPECT_EQ(sink_first_frames, (std::vector<uint64_t>{144, 192, 240, 288}));
    EXPECT_EQ(host::Audio::Get().Blocks(), 4u);
}

TEST(Clock, EachBlockGoesFromSourceThroughCallbackToSink)
{
    RecordBlocks();
    board.StartAudio(RecordingCallback);
    daisy::System::Delay(2);
    EXPECT_EQ(order, (std::vector<std::string>{"source 0", "callback 0", "sink 0", "source 48", "callback 48",
                                               "sink 48"}));
}

TEST(Clock, SilenceIsTheInputWithoutASource)
{
    static float seen_input = 1.f;
    board.StartAudio([](const float* in, float*, size_t) { seen_input = in[17]; });
    board.DelayMs(1);
    EXPECT_EQ(seen_input, 0.f);
}

TEST(Clock, WaitsAdvanceTheMillisecondTick)
{
    EXPECT_EQ(daisy::System::GetNow(), 0u);
    daisy::System::Delay(25);
    EXPECT_EQ(daisy::System::GetNow(), 25u);
    board.DelayMs(100);
    EXPECT_EQ(daisy::System::GetNow(), 125u);
    EXPECT_EQ(Clock::Frames(), 125u * 48u);
    EXPECT_DOUBLE_EQ(Clock::Seconds(), 0.125);
}

TEST(Clock, TheMillisecondTickWrapsAsA32BitCounter)
{
    Clock::AdvanceMs(UINT32_MAX);
    EXPECT_EQ(daisy::System::GetNow(), UINT32_MAX);
    Clock::AdvanceMs(2);
    EXPECT_EQ(daisy::System::GetNow(), 1u);
    EXPECT_EQ(Clock::Frames(), (uint64_t{1} << 32 | 1) * 48);
}

TEST(Clock, TheStopTimeEndsAWaitAtTheBoundaryThatReachesIt)
{
    RecordBlocks();
    board.StartAudio(RecordingCallback);
    host::World::Get().StopAtFrame(100);
    try
    {
        board.DelayMs(10);
        FAIL() << "the wait went past the stop time";
    }
    catch(const host::RunEnded& end)
    {
        EXPECT_EQ(end.why, host::RunEnded::Why::StopTime);
        EXPECT_EQ(end.frame, 144u);
    }
    EXPECT_EQ(sink_first_frames, (std::vector<uint64_t>{0, 48, 96}));
}

TEST(Clock, AnEventIsSeenByTheFirstBlockAfterIt)
{
    static bool              event_ran = false;
    static std::vector<bool> seen;
    host::World::Get().At(50, [] { event_ran = true; });
    board.StartAudio([](const float*, float*, size_t) { seen.push_back(event_ran); });
    board.DelayMs(3);
    EXPECT_EQ(seen, (std::vector<bool>{false, true, true}));
}

TEST(Clock, AWaitWithoutAudioStillRunsEachEventAtItsBoundary)
{
    static std::vector<uint64_t> ran_at;
    for(uint64_t frame : {1000u, 47u, 4800u})
        host::World::Get().At(frame, [] { ran_at.push_back(Clock::Frames()); });
    board.DelayMs(1000);
    EXPECT_EQ(ran_at, (std::vector<uint64_t>{48, 1008, 4800}));
    EXPECT_EQ(daisy::System::GetNow(), 1000u);
}
}  // namespace
