// The slicer fed with the ramp in[t] = t: every output sample names the input frame
// it came from, so pass-through, slice boundaries and repeat counts can be read off
// the output directly.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <ostream>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "slicer.h"

namespace
{
constexpr size_t kBufferSize = 480000;

// The engine's slicer lives zero-initialised in SDRAM and must not need a
// constructor to run there.
static_assert(std::is_trivially_default_constructible<Slicer<kBufferSize>>::value,
              "the slicer is usable as a zero-initialised global");

// 1.9 MB: static, as the engine's own instance is.
Slicer<kBufferSize> slicer;

enum Trigger
{
    kNone   = 0,
    kRecord = 1,
    kPlay   = 2,
};

// One frame as the audio callback runs it: the record trigger, the play trigger,
// then Process.
float Frame(Slicer<kBufferSize>& s, size_t t, int triggers = kNone)
{
    if(triggers & kRecord)
        s.Trig(true);
    if(triggers & kPlay)
        s.Trig(false);
    return s.Process((float)t);
}

std::vector<float> RunRamp(Slicer<kBufferSize>& s, size_t frames)
{
    std::vector<float> out(frames);
    for(size_t t = 0; t < frames; t++)
        out[t] = Frame(s, t);
    return out;
}

void InitFreeRunning(size_t recordMax, size_t playbackMax)
{
    slicer.Init(48000.0f);
    slicer.SetRecordMax(recordMax);
    slicer.SetPlaybackMax(playbackMax);
    slicer.SetTrigMode(false);
}

void InitTriggered()
{
    slicer.Init(48000.0f);
    slicer.SetRecordMax(24000);
    slicer.SetPlaybackMax(20);
    slicer.SetTrigMode(true);
}

struct Slice
{
    size_t start;
    size_t length;
    size_t repeats;
};

// Reads the free-running output of a slicer that started recording at frame 0: a
// recording of N frames passes frames start ... start + N - 2 through, its last
// frame already plays the slice's first sample, and the slice then plays whole K
// times before the next recording passes the input through again. A slice still
// running when the output ends is left out.
std::vector<Slice> ReadSlices(const std::vector<float>& out)
{
    std::vector<Slice> slices;
    const size_t       n     = out.size();
    size_t             start = 0;
    for(;;)
    {
        size_t t = start;
        while(t < n && out[t] == (float)t)
            t++;
        if(t == n)
            return slices;
        if(out[t] != (float)start)
        {
            ADD_FAILURE() << "frame " << t << " plays input " << out[t] << ", not the start " << start
                          << " of the slice being recorded";
            return slices;
        }
        const size_t length = t - start + 1;
        size_t       p      = t;
        while(p < n && out[p] == (float)(start + (p - t) % length))
            p++;
        if(p == n)
            return slices;
        if((p - t) % length != 0)
        {
            ADD_FAILURE() << "the slice from " << start << " of " << length
                          << " samples breaks off in a pass at frame " << p;
            return slices;
        }
        slices.push_back({start, length, (p - t) / length});
        start = p;
    }
}

TEST(SlicerFreeRunning, PassesEachRecordingThroughThenRepeatsTheSliceWithinTheLimits)
{
    InitFreeRunning(24000, 20);
    const std::vector<Slice> slices = ReadSlices(RunRamp(slicer, 3000000));

    ASSERT_GE(slices.size(), 10u);
    EXPECT_LE(slices[0].length, 48000u) << "the first length is drawn before the limits";
    std::set<size_t> lengths;
    std::set<size_t> repeats;
    for(size_t i = 0; i < slices.size(); i++)
    {
        if(i > 0)
        {
            EXPECT_GE(slices[i].length, 1u) << "slice " << i;
            EXPECT_LE(slices[i].length, 24000u) << "slice " << i;
        }
        EXPECT_GE(slices[i].repeats, 1u) << "slice " << i;
        EXPECT_LE(slices[i].repeats, 20u) << "slice " << i;
        lengths.insert(slices[i].length);
        repeats.insert(slices[i].repeats);
    }
    EXPECT_GE(lengths.size(), slices.size() / 2) << "lengths are drawn afresh for each slice";
    EXPECT_GE(repeats.size(), 5u) << "repeat counts are drawn afresh for each slice";
}

// A count up to `limit` from the next rand() value, in single precision.
size_t DrawCount(size_t limit)
{
    return (size_t)(1.0f + (float)rand() / 2147483648.0f * (float)limit);
}

TEST(SlicerFreeRunning, DrawsLengthsAndRepeatCountsFromRandInTurn)
{
    srand(11);
    std::vector<size_t> lengths = {DrawCount(48000)};
    DrawCount(1000);
    std::vector<size_t> repeats;
    for(int i = 0; i < 10; i++)
    {
        repeats.push_back(DrawCount(20));
        lengths.push_back(DrawCount(24000));
    }

    srand(11);
    InitFreeRunning(24000, 20);
    const std::vector<Slice> slices = ReadSlices(RunRamp(slicer, 3000000));
    ASSERT_GE(slices.size(), 10u);
    for(size_t i = 0; i < 10; i++)
    {
        EXPECT_EQ(slices[i].length, lengths[i]) << "slice " << i;
        EXPECT_EQ(slices[i].repeats, repeats[i]) << "slice " << i;
    }
}

TEST(SlicerFreeRunning, WithLimitsZeroPlaysEachOneSampleSliceOnceSoTheInputPassesThrough)
{
    InitFreeRunning(0, 0);
    const std::vector<float> out = RunRamp(slicer, 200000);

    // The first slice was drawn under 48000 before the limits were set, and is
    // played once.
    size_t first = 0;
    while(out[first] == (float)first)
        first++;
    const size_t length = first + 1;
    ASSERT_LE(length, 48000u);
    for(size_t j = 0; j < length; j++)
        ASSERT_EQ(out[first + j], (float)j) << "pass of the first slice, sample " << j;
    for(size_t t = first + length; t < out.size(); t++)
        ASSERT_EQ(out[t], (float)t) << "frame " << t;
}

TEST(SlicerFreeRunning, LimitsTheRecordLengthToTheBuffer)
{
    // The repeat limit 0 plays each slice once, so slices follow each other fast.
    InitFreeRunning(1000000, 0);
    const std::vector<Slice> slices = ReadSlices(RunRamp(slicer, 8000000));

    // Drawn under 1000000 and cut off by the full buffer, more than half the slices
    // would be exactly 480000 long; drawn under 480000, they spread over the buffer.
    ASSERT_GE(slices.size(), 8u);
    size_t longest = 0;
    for(size_t i = 1; i < slices.size(); i++)
    {
        EXPECT_LT(slices[i].length, kBufferSize) << "slice " << i;
        EXPECT_EQ(slices[i].repeats, 1u) << "slice " << i;
        longest = std::max(longest, slices[i].length);
    }
    EXPECT_GT(longest, 240000u);
}

TEST(SlicerFreeRunning, IgnoresRecordAndPlayTriggers)
{
    srand(7);
    InitFreeRunning(2000, 3);
    const std::vector<float> untouched = RunRamp(slicer, 100000);

    srand(7);
    InitFreeRunning(2000, 3);
    std::vector<float> triggered(untouched.size());
    for(size_t t = 0; t < triggered.size(); t++)
        triggered[t] = Frame(slicer, t, (int)(t % 4));

    EXPECT_EQ(triggered, untouched);
}

struct TriggerCase
{
    const char* name;
    size_t      recordFrame;
    size_t      playFrame;
};

// Test listings show the case by its name.
void PrintTo(const TriggerCase& c, std::ostream* os)
{
    *os << c.name;
}

class SlicerTriggeredSlice : public ::testing::TestWithParam<TriggerCase>
{};

TEST_P(SlicerTriggeredSlice, HoldsTheFramesFromTheRecordTriggerToBeforeThePlayTrigger)
{
    const size_t t0     = GetParam().recordFrame;
    const size_t t1     = GetParam().playFrame;
    const size_t length = t1 - t0;
    InitTriggered();
    for(size_t t = 0; t < t0; t++)
        Frame(slicer, t);

    for(size_t t = t0; t < t1; t++)
        ASSERT_EQ(Frame(slicer, t, t == t0 ? kRecord : kNone), (float)t)
            << "recording passes the input through, frame " << t;
    ASSERT_EQ(Frame(slicer, t1, kPlay), (float)t0) << "the play trigger's frame plays the first sample";
    for(size_t t = t1 + 1; t < t1 + 3 * length + 2; t++)
        ASSERT_EQ(Frame(slicer, t), (float)(t0 + (t - t1) % length)) << "frame " << t;
}

INSTANTIATE_TEST_SUITE_P(RecordAndPlayFrames, SlicerTriggeredSlice,
                         ::testing::Values(TriggerCase{"OneSampleRightAfterInit", 0, 1},
                                           TriggerCase{"OneSample", 100, 101},
                                           TriggerCase{"AThousandSamples", 100, 1100},
                                           TriggerCase{"LongerThanTheFreeRunningLimit", 10, 200010},
                                           TriggerCase{"TheWholeBufferButOne", 3, 3 + kBufferSize - 1}),
                         [](const ::testing::TestParamInfo<TriggerCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(SlicerTriggered, RecordTriggerAloneFillsTheWholeBufferAndLoopsIt)
{
    InitTriggered();
    const size_t t0 = 10;
    for(size_t t = 0; t < t0; t++)
        Frame(slicer, t);
    ASSERT_EQ(Frame(slicer, t0, kRecord), (float)t0);
    for(size_t t = t0 + 1; t < t0 + kBufferSize - 1; t++)
        ASSERT_EQ(Frame(slicer, t), (float)t) << "frame " << t;
    // The 480000th sample fills the buffer and ends the recording in its own frame.
    const size_t end = t0 + kBufferSize - 1;
    for(size_t t = end; t < end + 2 * kBufferSize + 5; t++)
        ASSERT_EQ(Frame(slicer, t), (float)(t0 + (t - end) % kBufferSize)) << "frame " << t;
}

TEST(SlicerTriggered, PlayTriggerWhileLoopingRestartsTheSliceAtTheSameLength)
{
    InitTriggered();
    Frame(slicer, 0, kRecord);
    for(size_t t = 1; t < 100; t++)
        Frame(slicer, t);
    Frame(slicer, 100, kPlay);
    for(size_t t = 101; t < 137; t++)
        Frame(slicer, t);

    // Held high, the play trigger holds the first sample.
    for(size_t t = 137; t < 140; t++)
        ASSERT_EQ(Frame(slicer, t, kPlay), 0.0f) << "frame " << t;
    for(size_t t = 140; t < 140 + 350; t++)
        ASSERT_EQ(Frame(slicer, t), (float)((t - 139) % 100)) << "frame " << t;
}

TEST(SlicerTriggered, SliceLoopsWithoutEndUntilTheNextRecordTrigger)
{
    InitTriggered();
    Frame(slicer, 0, kRecord);
    for(size_t t = 1; t < 50; t++)
        Frame(slicer, t);
    Frame(slicer, 50, kPlay);
    for(size_t t = 51; t < 100000; t++)
        ASSERT_EQ(Frame(slicer, t), (float)((t - 50) % 50)) << "frame " << t;
    ASSERT_EQ(Frame(slicer, 100000, kRecord), 100000.0f) << "a new recording passes the input";
}

// A play trigger before the recording holds a sample has no slice to end; it is
// ignored and the recording goes on, so nothing but recorded input is ever played.
TEST(SlicerTriggered, PlayTriggerBeforeTheFirstRecordedSampleIsIgnored)
{
    InitTriggered();
    ASSERT_EQ(Frame(slicer, 0, kPlay), 0.0f);
    for(size_t t = 1; t < 20; t++)
        ASSERT_EQ(Frame(slicer, t), (float)t) << "the recording since Init goes on";
    Frame(slicer, 20, kPlay);
    for(size_t t = 21; t < 100; t++)
        ASSERT_EQ(Frame(slicer, t), (float)((t - 20) % 20)) << "frame " << t;
}

TEST(SlicerTriggered, RecordAndPlayTriggersInOneFramePassTheInputAndKeepRecording)
{
    InitTriggered();
    // An earlier slice whose samples must not come back.
    Frame(slicer, 0, kRecord);
    for(size_t t = 1; t < 1000; t++)
        Frame(slicer, t);
    Frame(slicer, 1000, kPlay);

    for(size_t t = 1001; t < 1004; t++)
        ASSERT_EQ(Frame(slicer, t, kRecord | kPlay), (float)t) << "both held, frame " << t;
    for(size_t t = 1004; t < 1010; t++)
        ASSERT_EQ(Frame(slicer, t), (float)t) << "frame " << t;
    Frame(slicer, 1010, kPlay);
    for(size_t t = 1011; t < 1040; t++)
        ASSERT_EQ(Frame(slicer, t), (float)(1003 + (t - 1010) % 7)) << "frame " << t;
}

TEST(SlicerMode, SwitchingKeepsTheSliceLoopingUnderTheOtherModesRules)
{
    InitTriggered();
    Frame(slicer, 0, kRecord);
    for(size_t t = 1; t < 10; t++)
        Frame(slicer, t);
    Frame(slicer, 10, kPlay);
    for(size_t t = 11; t < 25; t++)
        Frame(slicer, t);

    // Free-running again, the slice loops on until its drawn number of passes (at
    // most 1001, drawn at Init) is played, and then a recording starts.
    slicer.SetTrigMode(false);
    ASSERT_EQ(Frame(slicer, 25, kRecord), 5.0f) << "the mode change restarts nothing";
    size_t t = 26;
    for(; Frame(slicer, t) != (float)t; t++)
        ASSERT_LT(t, 20000u) << "no recording followed the loop";
    EXPECT_EQ(t % 10, 0u) << "a new recording starts only after a whole pass";
}
}  // namespace
