#include "reverbsc.h"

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
// Beyond the longest swept delay: the interpolator reaches two samples past the integer
// delay, and the float offset may overshoot its ramp by a rounding step.
constexpr uint32_t kLengthMargin = 4;
// Each line keeps copies of its first samples past its end, so the four neighbours of
// a read are always contiguous.
constexpr uint32_t kMirror = 3;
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

// The generator of Costello's delay variation: a 16-bit linear congruence, read signed.
int32_t NextSeed(int32_t seed)
{
    seed = (seed * 15625 + 1) & 0xFFFF;
    return seed >= 0x8000 ? seed - 0x10000 : seed;
}

}  // namespace

int ReverbSc::Init(float sample_rate)
{
    static_assert(StorageAt(kMaxSampleRate) <= kBufferSize,
                  "the buffer must hold every line at the highest sample rate");
    sample_rate_   = Clamp(sample_rate, kMinSampleRate, kMaxSampleRate);
    uint32_t start = 0;
    for(int i = 0; i < kNumLines; ++i)
    {
        Line& line        = lines_[i];
        line.samples      = buffer_ + start;
        line.length       = LineLength(i, sample_rate_);
        line.write        = 0;
        line.filter_state = 0.0f;
        start += line.length + kMirror;

        line.base_delay        = kBaseDelay[i] * sample_rate_ / kTableRate;
        depth_[i]              = kDepthMs[i] * 0.001f * sample_rate_;
        segment_length_[i]     = static_cast<int32_t>(sample_rate_ / kRateHz[i] + 0.5f);
        inv_segment_length_[i] = 1.0f / static_cast<float>(segment_length_[i]);
        seed_[i]               = kSeed[i];
        line.delay_offset      = SeedOffset(i);
        StartSegment(i);
    }
    event_span_ = 0;
    EndSegments();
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

void ReverbSc::StartSegment(int i)
{
    seed_[i]               = NextSeed(seed_[i]);
    const float target     = SeedOffset(i);
    lines_[i].delay_step   = (target - lines_[i].delay_offset) * inv_segment_length_[i];
    lines_[i].segment_left = segment_length_[i];
}

void ReverbSc::EndSegments()
{
    int32_t next = std::numeric_limits<int32_t>::max();
    for(int i = 0; i < kNumLines; ++i)
    {
        Line& line = lines_[i];
        line.segment_left -= event_span_;
        if(line.segment_left <= 0)
            StartSegment(i);
        if(line.segment_left < next)
            next = line.segment_left;
    }
    until_event_ = next;
    event_span_  = next;
}

inline float ReverbSc::ProcessLine(Line& line, float in, float pole, float gain)
{
    float* const   samples = line.samples;
    const uint32_t write   = line.write;
    const float    feed    = in - line.filter_state;
    samples[write]         = feed;
    if(write < kMirror)
        samples[line.length + write] = feed;

    // Distance 0 is the sample just written. The four neighbours, oldest first, lie at
    // distances whole + 2 down to whole - 1; frac runs from distance whole towards
    // whole + 1.
    const float delay = line.base_delay + line.delay_offset;
    line.delay_offset += line.delay_step;
    const int32_t whole  = static_cast<int32_t>(delay);
    const float   frac   = delay - static_cast<float>(whole);
    int32_t       oldest = static_cast<int32_t>(write) - whole - 2;
    if(oldest < 0)
        oldest += static_cast<int32_t>(line.length);
    const float* const x     = samples + oldest;
    const float        newer = x[3];
    const float        y0    = x[2];
    const float        y1    = x[1];
    const float        older = x[0];

    // The cubic through the four neighbours (third-order Lagrange) in Horner form.
    const float c2   = 0.5f * (newer + y1) - y0;
    const float c3   = (1.0f / 6.0f) * (older - newer) + 0.5f * (y0 - y1);
    const float c1   = y1 - y0 - c2 - c3;
    const float read = ((c3 * frac + c2) * frac + c1) * frac + y0;

    float state = pole * line.filter_state + gain * read;
    if(std::fabs(state) < kFlushLevel)
        state = 0.0f;
    line.filter_state = state;
    line.write        = write + 1 == line.length ? 0 : write + 1;
    return state;
}

int ReverbSc::Process(const float& in1, const float& in2, float* out1, float* out2)
{
    // Even lines take the left input and feed the left output, odd lines the right.
    const float left_in  = LimitSample(in1, kInputLimit) + junction_;
    const float right_in = LimitSample(in2, kInputLimit) + junction_;
    // The filter's gains held in registers: the lines' stores could alias them.
    const float pole  = pole_;
    const float gain  = gain_;
    float       left  = 0.0f;
    float       right = 0.0f;
    for(int i = 0; i < kNumLines; i += 2)
    {
        left += ProcessLine(lines_[i], left_in, pole, gain);
        right += ProcessLine(lines_[i + 1], right_in, pole, gain);
    }
    if(--until_event_ == 0)
        EndSegments();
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
