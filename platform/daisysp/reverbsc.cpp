#include "reverbsc.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "clamp.h"
#include "portable_math.h"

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
// delay, and a fixed-point ramp may end up to 0.2 samples beyond its target.
constexpr uint32_t kLengthMargin = 4;
// Each line keeps a copy of its first sample past its end, so the two neighbours of a
// read are always contiguous. It is refreshed once the writer has passed it, long before
// the reader (a whole delay behind) comes to it.
constexpr int32_t kMirror = 1;
// Read distances in fixed point: 13 integer bits hold the longest line at 48 kHz (and
// kMaxSampleRate must not rise without them); a step of 2^-18 sample per sample is 0.2
// samples over the longest segment.
constexpr int     kFracBits  = 18;
constexpr int32_t kFracMask  = (1 << kFracBits) - 1;
constexpr float   kFracScale = static_cast<float>(1 << kFracBits);
// A junction of eight lines scatters losslessly with 2/8 of the sum.
constexpr float kJunctionGain = 0.25f;
constexpr float kOutputGain   = 0.35f;
constexpr float kMaxLpRatio   = 0.45f;
constexpr float kPi           = 3.14159265f;
// Filter states below this are flushed, so a dying tail ends at exact zero instead of
// running through denormals.
constexpr float kFlushLevel = 1e-15f;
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
        start_[i]        = buffer_ + start;
        write_[i]        = start_[i];
        length_[i]       = static_cast<int32_t>(LineLength(i, sample_rate_));
        filter_state_[i] = 0.0f;
        start += LineLength(i, sample_rate_) + kMirror;

        base_delay_[i]     = kBaseDelay[i] * sample_rate_ / kTableRate;
        depth_[i]          = kDepthMs[i] * 0.001f * sample_rate_;
        segment_length_[i] = static_cast<int32_t>(sample_rate_ / kRateHz[i] + 0.5f);
        seed_[i]           = kSeed[i];
        // The writer starts at the ring's start: every read lies before it, at the end.
        delay_[i] = FixedDelay(base_delay_[i] + SeedOffset(i)) - (length_[i] << kFracBits);
        StartSegment(i);
    }
    event_span_ = 0;
    HandleEvents();
    junction_ = 0.0f;
    for(float& sample : buffer_)
        sample = 0.0f;
    feedback_    = 0.97f;
    lp_freq_     = 10000.0f;
    flush_level_ = kFlushLevel;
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
    return delay_[i] < 0 ? delay_[i] + (length_[i] << kFracBits) : delay_[i];
}

void ReverbSc::StartSegment(int i)
{
    seed_[i]             = NextSeed(seed_[i]);
    const int32_t target = FixedDelay(base_delay_[i] + SeedOffset(i));
    // The ramp ends short of its target by less than a segment's length in fixed-point
    // steps (at most 0.2 samples); the next segment starts from where it ended.
    delay_step_[i]   = (target - TrueDelay(i)) / segment_length_[i];
    segment_left_[i] = segment_length_[i];
}

void ReverbSc::HandleEvents()
{
    int32_t next = std::numeric_limits<int32_t>::max();
    for(int i = 0; i < kNumLines; ++i)
    {
        segment_left_[i] -= event_span_;
        if(segment_left_[i] <= 0)
            StartSegment(i);
        next = std::min(next, segment_left_[i]);

        // The countdown stops at each of these positions, so the writer is exactly on
        // one of them when it matters.
        float* const  start   = start_[i];
        const int32_t length  = length_[i];
        int32_t       written = static_cast<int32_t>(write_[i] - start);
        if(written == length)
        {
            write_[i] = start;
            written   = 0;
            delay_[i] -= length << kFracBits;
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
        if(delay_[i] < 0)
        {
            const int32_t ahead = TrueDelay(i) - (written << kFracBits);
            if(ahead < 0)
                delay_[i] += length << kFracBits;
            else
                next = std::min(next, ahead / ((1 << kFracBits) - delay_step_[i]) + 1);
        }
    }
    until_event_ = next;
    event_span_  = next;
}

inline float ReverbSc::ProcessLine(int i, float in, const Gains& g)
{
    const float  state = filter_state_[i];
    float* const write = write_[i];
    float* const next  = write + 1;
    *write             = in - state;
    write_[i]          = next;

    // Distance 0 is the sample just written. The read lies between distances whole and
    // whole + 1, frac of the way from the newer sample to the older one.
    const int32_t delay = delay_[i];
    delay_[i]           = delay + delay_step_[i];
    const int32_t whole = delay >> kFracBits;
    const float   frac  = static_cast<float>(delay & kFracMask) * (1.0f / kFracScale);
    // Just past the newer neighbour, taken from the next write position (which the store
    // has left in a register). While the reader is behind the ring's start the distance is
    // held less the ring's length, and this lands at the ring's end, where the newer
    // neighbour may be the copy of the first sample.
    const float* const x = next - whole;

    // Linear interpolation. The sweep is slow (a few samples' change of delay over a third
    // of a second), so frac moves slowly and its high-frequency loss (at most 2 dB at
    // 10 kHz, halfway between two samples) acts as a little more damping; the loop's own
    // low-pass takes far more.
    const float newer = x[-1];
    const float read  = newer + frac * (x[-2] - newer);

    float next_state = g.pole * state + g.gain * read;
    // x - x is zero for the finite state; unlike the constant 0 it needs no register.
    if(std::fabs(next_state) < g.flush_level)
        next_state -= next_state;
    filter_state_[i] = next_state;
    return next_state;
}

int ReverbSc::Process(const float& in1, const float& in2, float* out1, float* out2)
{
    // Even lines take the left input and feed the left output, odd lines the right.
    const float left_in  = LimitSample(in1, kInputLimit) + junction_;
    const float right_in = LimitSample(in2, kInputLimit) + junction_;
    // The filter's gains and the flush level held in registers for all eight lines: the
    // lines' stores could alias the members, and the compiler would reload a constant.
    const Gains g{pole_, gain_, flush_level_};
    float       left  = ProcessLine(0, left_in, g);
    float       right = ProcessLine(1, right_in, g);
#pragma GCC unroll 3
    for(int i = 2; i < kNumLines; i += 2)
    {
        left += ProcessLine(i, left_in, g);
        right += ProcessLine(i + 1, right_in, g);
    }
    if(--until_event_ == 0)
        HandleEvents();
    junction_ = kJunctionGain * (left + right);
    *out1     = kOutputGain * left;
    *out2     = kOutputGain * right;
    return 0;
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
