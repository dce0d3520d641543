#include "reverbsc.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "clamp.h"
#include "fixed_point.h"
#include "portable_math.h"
#include "settle.h"

namespace daisysp
{
namespace
{

constexpr int kNumLines = ReverbSc::kNumLines;
// Costello's line lengths at 44.1 kHz: mutually prime, so the echoes of the lines
// interleave instead of piling up.
constexpr float kTableRate            = 44100.0f;
constexpr float kBaseDelay[kNumLines] = {2473, 2767, 3217, 3557, 3907, 4127, 2143, 1933};
// Random variation of each line's delay: depth in milliseconds, rate in Hz, seed.
constexpr float   kDepthMs[kNumLines] = {1.0f, 1.1f, 1.7f, 0.6f, 1.0f, 1.1f, 1.7f, 0.6f};
constexpr float   kRateHz[kNumLines]  = {3.100f, 3.500f, 1.110f, 3.973f, 2.341f, 1.897f, 0.891f, 3.221f};
constexpr int32_t kSeed[kNumLines]    = {1966, 29491, 22937, 9830, 20643, 22937, 29491, 14417};
// Beyond the longest swept delay: the interpolator reaches one sample past the integer
// delay.
constexpr uint32_t kLengthMargin = 4;
// Each line keeps a copy of its first sample past its end, so the two neighbours of a
// read are always contiguous. It is refreshed once the writer has passed it, long before
// the reader (a whole delay behind) comes to it.
constexpr int32_t kMirror = 1;
// Read distances in fixed point: 13 integer bits hold the longest line at 48 kHz (and
// kMaxSampleRate must not rise without them), and the fraction's 16 bits convert to a
// float in one instruction (LowHalfAsFraction). A ramp's step is rounded towards zero, so it
// ends short of its target by less than a segment's length in 2^-16 sample steps (at
// most 0.82 samples), never past it; the next ramp starts from where it ended.
constexpr int   kFracBits  = 16;
constexpr float kFracScale = static_cast<float>(1 << kFracBits);
static_assert(kFracBits == 16, "the fraction is read as the low half of the distance");
// A junction of eight lines scatters losslessly with 2/8 of the sum.
constexpr float kJunctionGain = 0.25f;
constexpr float kOutputGain   = 0.35f;
constexpr float kMaxLpRatio   = 0.45f;
constexpr float kPi           = 3.14159265f;
// Inputs are limited to +80 dBFS: far beyond any signal, and low enough that even at the
// highest feedback the lines stay far from overflowing.
constexpr float kInputLimit = 1e4f;

constexpr uint32_t LineLength(int line, float sample_rate)
{
    return static_cast<uint32_t>(kBaseDelay[line] * sample_rate / kTableRate
                                 + kDepthMs[line] * 0.001f * sample_rate)
           + kLengthMargin;
}

constexpr size_t StorageAt(float sample_rate)
{
    size_t total = 0;
    for(int line = 0; line < kNumLines; ++line)
        total += LineLength(line, sample_rate) + kMirror;
    return total;
}

constexpr uint32_t LongestLineAt(float sample_rate)
{
    uint32_t longest = 0;
    for(int line = 0; line < kNumLines; ++line)
        longest = LineLength(line, sample_rate) > longest ? LineLength(line, sample_rate) : longest;
    return longest;
}

// The generator of Costello's delay variation: a 16-bit linear congruence, read signed.
int32_t NextSeed(int32_t seed)
{
    seed = (seed * 15625 + 1) & 0xFFFF;
    return seed >= 0x8000 ? seed - 0x10000 : seed;
}

int32_t FixedDelay(float samples)
{
    return static_cast<int32_t>(samples * kFracScale);
}

}  // namespace

int ReverbSc::Init(float sample_rate)
{
    static_assert(StorageAt(kMaxSampleRate) <= kBufferSize,
                  "the buffer must hold every line at the highest sample rate");
    static_assert(LongestLineAt(kMaxSampleRate) < (1u << (31 - kFracBits)),
                  "the fixed-point read distance must hold the longest line");
    sample_rate_   = Clamp(sample_rate, kMinSampleRate, kMaxSampleRate);
    uint32_t start = 0;
    for(int i = 0; i < kNumLines; ++i)
    {
        Line& line     = lines_[i];
        start_[i]      = buffer_ + start;
        line.write_end = start_[i];
        length_[i]     = static_cast<int32_t>(LineLength(i, sample_rate_));
        line.state     = 0.0f;
        start += LineLength(i, sample_rate_) + kMirror;

        base_delay_[i]     = kBaseDelay[i] * sample_rate_ / kTableRate;
        depth_[i]          = kDepthMs[i] * 0.001f * sample_rate_;
        segment_length_[i] = static_cast<int32_t>(sample_rate_ / kRateHz[i] + 0.5f);
        seed_[i]           = kSeed[i];
        // The writer starts at the ring's start: every read lies before it, at the end.
        line.delay_end = FixedDelay(base_delay_[i] + SeedOffset(i)) - (length_[i] << kFracBits);
        StartSegment(i);
    }
    // As if a countdown had just run out.
    event_span_ = 0;
    countdown_  = 0;
    HandleEvents();
    junction_ = 0.0f;
    for(float& sample : buffer_)
        sample = 0.0f;
    feedback_ = 0.97f;
    lp_freq_  = 10000.0f;
    UpdateFilterGains();
    return sample_rate_ == sample_rate ? 0 : 1;
}

// The delay offset a line's seed stands for: the seed as -1 to 1, times the depth in samples.
float ReverbSc::SeedOffset(int i) const
{
    return static_cast<float>(seed_[i]) / 32768.0f * depth_[i];
}

int32_t ReverbSc::TrueDelay(int i) const
{
    const int32_t delay = lines_[i].delay_end;
    return delay < 0 ? delay + (length_[i] << kFracBits) : delay;
}

void ReverbSc::StartSegment(int i)
{
    seed_[i]             = NextSeed(seed_[i]);
    const int32_t target = FixedDelay(base_delay_[i] + SeedOffset(i));
    // The ramp ends short of its target by less than a segment's length in fixed-point
    // steps; the next segment starts from where it ended.
    lines_[i].delay_step = (target - TrueDelay(i)) / segment_length_[i];
    segment_left_[i]     = segment_length_[i];
}

// Runs when the countdown has run out: every line's write position and read distance are
// then the ones held for the event.
void ReverbSc::HandleEvents()
{
    int32_t next = std::numeric_limits<int32_t>::max();
    for(int i = 0; i < kNumLines; ++i)
    {
        Line& line = lines_[i];
        segment_left_[i] -= event_span_;
        if(segment_left_[i] <= 0)
            StartSegment(i);
        next = std::min(next, segment_left_[i]);

        // The countdown stops at each of these positions, so the writer is exactly on
        // one of them when it matters.
        float* const  start   = start_[i];
        const int32_t length  = length_[i];
        int32_t       written = static_cast<int32_t>(line.write_end - start);
        if(written == length)
        {
            line.write_end = start;
            written        = 0;
            line.delay_end -= length << kFracBits;
        }
        else if(written == kMirror)
        {
            for(int32_t k = 0; k < kMirror; ++k)
                start[length + k] = start[k];
        }
        next = std::min(next, written < kMirror ? kMirror - written : length - written);

        // While the read is held at the ring's end: the older neighbour of the next read
        // lies before the ring's start as long as the integer delay is at least the
        // written count, i.e. delay < written x 2^kFracBits after k more samples:
        //   D + k step < (written + k) 2^kFracBits, k > (D - written 2^kFracBits) / (2^kFracBits - step).
        // The step holds until the segment's end, itself an event. The delay changes by far
        // less than a sample a sample, so the reader passes the start exactly then and
        // reads the ring's end only while it must (the newer neighbour at most the copy).
        if(line.delay_end < 0)
        {
            const int32_t ahead = TrueDelay(i) - (written << kFracBits);
            if(ahead < 0)
                line.delay_end += length << kFracBits;
            else
                next = std::min(next, ahead / ((1 << kFracBits) - line.delay_step) + 1);
        }
    }
    // Each line's positions as they will be when this countdown runs out.
    for(Line& line : lines_)
    {
        line.write_end += next;
        line.delay_end += line.delay_step * next;
    }
    countdown_  = -next;
    event_span_ = next;
}

inline float ReverbSc::ProcessLine(int i, float in, int32_t countdown, float pole, float gain)
{
    Line&        line  = lines_[i];
    const float  state = line.state;
    float* const write = line.write_end + countdown;
    *write             = in - state;

    // Distance 0 is the sample just written. The read lies between distances whole and
    // whole + 1, frac of the way from the newer sample to the older one. While the reader
    // is behind the ring's start the distance is held less the ring's length, and this
    // lands at the ring's end, where the newer neighbour may be the copy of the first
    // sample.
    const int32_t      delay = line.delay_end + line.delay_step * countdown;
    const float* const newer = write - (delay >> kFracBits);
    const float        frac  = LowHalfAsFraction(delay);

    // Linear interpolation. The sweep is slow (a few samples' change of delay over a third
    // of a second), so frac moves slowly and its high-frequency loss (at most 2 dB at
    // 10 kHz, halfway between two samples) acts as a little more damping; the loop's own
    // low-pass takes far more. Fused multiply-adds are exact on every processor, so they
    // give the same bits everywhere.
    const float read = portable::FusedMultiplyAdd(frac, newer[-1] - newer[0], newer[0]);

    const float next_state = SettleScaled(portable::FusedMultiplyAdd(pole, state, gain * read));
    line.state             = next_state;
    return next_state;
}

ReverbSc::Frame ReverbSc::ProcessFrame(float in1, float in2)
{
    // One test for the usual frame, whose samples together stay within the limit (NaN
    // fails it too).
    if(!(std::fabs(in1) + std::fabs(in2) <= kInputLimit))
    {
        in1 = LimitSample(in1, kInputLimit);
        in2 = LimitSample(in2, kInputLimit);
    }
    // The lines, the states and the junction hold the signal scaled by kSettleScale, so
    // that the filter states settle by truncation; the scaling is exact, and undone at the
    // output. Even lines take the left input and feed the left output, odd lines the right.
    const float left_in  = portable::FusedMultiplyAdd(in1, kSettleScale, junction_);
    const float right_in = portable::FusedMultiplyAdd(in2, kSettleScale, junction_);
    // The filter's gains and the countdown held in registers for all eight lines: the
    // lines' stores could alias the members, and the compiler would reload them.
    const float   pole      = pole_;
    const float   gain      = gain_;
    const int32_t countdown = countdown_;
    float         left      = ProcessLine(0, left_in, countdown, pole, gain);
    float         right     = ProcessLine(1, right_in, countdown, pole, gain);
#pragma GCC unroll 3
    for(int i = 2; i < kNumLines; i += 2)
    {
        left += ProcessLine(i, left_in, countdown, pole, gain);
        right += ProcessLine(i + 1, right_in, countdown, pole, gain);
    }
    countdown_ = countdown + 1;
    if(countdown_ == 0)
        HandleEvents();
    junction_ = kJunctionGain * (left + right);
    return {kOutputGain / kSettleScale * left, kOutputGain / kSettleScale * right};
}

void ReverbSc::SetFeedback(const float& fb)
{
    feedback_ = Clamp(fb, 0.0f, kMaxFeedback);
    UpdateFilterGains();
}

void ReverbSc::SetLpFreq(const float& freq)
{
    lp_freq_ = Clamp(freq, kMinLpFreq, kMaxLpRatio * sample_rate_);
    UpdateFilterGains();
}

void ReverbSc::UpdateFilterGains()
{
    // One-pole low-pass with unity gain at DC and exactly -3 dB at the cutoff w: its pole is
    // b - sqrt(b^2 - 1) with b = 2 - cos(w). With s = sin(w / 2), b = 1 + 2 s^2 and
    // sqrt(b^2 - 1) = 2 s sqrt(1 + s^2), so 1 - pole = 2 s (sqrt(1 + s^2) - s): no
    // difference of nearly equal numbers, which float could not afford at low cutoffs.
    const float s   = portable::Sin(kPi * lp_freq_ / sample_rate_);
    const float gap = 2.0f * s * (portable::Sqrt(1.0f + s * s) - s);
    pole_           = 1.0f - gap;
    gain_           = feedback_ * gap;
}

}  // namespace daisysp
