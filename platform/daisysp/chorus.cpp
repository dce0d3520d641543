#include "chorus.h"

#include <cmath>

#include "clamp.h"
#include "fixed_point.h"
#include "settle.h"

namespace daisysp
{
namespace
{

constexpr float kMinSampleRate = 1000.0f;
constexpr float kMinDelayMs    = 0.1f;
constexpr float kDelayRangeMs  = 7.9f;
// The read stays at least one sample behind the write, so its four neighbours exist.
constexpr float kMinDelaySamples = 1.0f;
// Read distances in 16.16 fixed point.
constexpr float  kFixedScale           = 65536.0f;
constexpr double kPhaseSteps           = 4294967296.0;
constexpr float  kInvQuarterPhaseSteps = 4.0f / 4294967296.0f;
// Odd fifth-order fit of sin(pi/2 x) on [-1, 1], worst error 7e-5: plenty for an LFO.
constexpr float kSin1 = 1.5703201f;
constexpr float kSin3 = -0.6421132f;
constexpr float kSin5 = 0.0718611f;

int32_t FixedDelay(float samples)
{
    return static_cast<int32_t>(samples * kFixedScale);
}

}  // namespace

void Chorus::Init(float sample_rate)
{
    static_assert((kMinDelayMs + kDelayRangeMs) * (1.0f + kMaxDepth) * kMaxSampleRate / 1000.0f + 3.0f
                      < static_cast<float>(kLineSize),
                  "the lines must hold the deepest sweep of the longest delay at the highest rate");
    sample_rate_ = Clamp(sample_rate, kMinSampleRate, kMaxSampleRate);
    for(Voice& voice : voices_)
    {
        for(float& sample : voice.line)
            sample = 0.0f;
        voice.last_tap = 0.0f;
    }
    write_ = 0;
    left_  = 0.0f;
    right_ = 0.0f;
    // Half a cycle apart: while one voice is sharp the other is flat.
    voices_[0].lfo_phase = 0;
    voices_[1].lfo_phase = 1u << 31;
    // SetDelay and SetLfoDepth each update the sweep from the other's value: the depth
    // needs a value before the first of them runs.
    voices_[0].depth = 0.0f;
    voices_[1].depth = 0.0f;
    SetDelay(0.5f);
    SetLfoDepth(0.5f);
    SetLfoFreq(0.3f);
    SetFeedback(0.0f);
    SetPan(0.0f, 1.0f);
    // The first segment starts and ends at the base delay.
    for(Voice& voice : voices_)
    {
        voice.delay        = FixedDelay(voice.base_delay);
        voice.delay_target = voice.delay;
        voice.delay_step   = 0;
    }
    // The first sample updates the LFOs.
    lfo_countdown_ = 1;
}

void Chorus::AdvanceLfo(Voice& voice)
{
    voice.lfo_phase += voice.lfo_increment * kLfoInterval;
    // The phase folded into a triangle from -1 to 1, shaped into a sine.
    const float phase = static_cast<float>(voice.lfo_phase) * kInvQuarterPhaseSteps;
    const float tri   = 1.0f - std::fabs(phase - 2.0f);
    const float tri2  = tri * tri;
    const float lfo   = tri * (kSin1 + tri2 * (kSin3 + tri2 * kSin5));
    // Starting from the last target exactly keeps rounding from piling up; both ends are
    // one sample or more (the setters see to that), so every point between them is too.
    voice.delay        = voice.delay_target;
    voice.delay_target = FixedDelay(voice.base_delay + voice.sweep * lfo);
    voice.delay_step   = (voice.delay_target - voice.delay) / static_cast<int32_t>(kLfoInterval);
}

void Chorus::AdvanceLfos()
{
    AdvanceLfo(voices_[0]);
    AdvanceLfo(voices_[1]);
    lfo_countdown_ = kLfoInterval;
}

void Chorus::UpdateSweep(Voice& voice)
{
    // At the shortest delays the deepest sweep would reach past the write; stop it short.
    const float reach = voice.base_delay * voice.depth;
    const float room  = voice.base_delay - kMinDelaySamples;
    voice.sweep       = reach < room ? reach : (room > 0.0f ? room : 0.0f);
}

void Chorus::SetPan(float panl, float panr)
{
    const float pans[2] = {Clamp(panl, 0.0f, 1.0f), Clamp(panr, 0.0f, 1.0f)};
    for(int i = 0; i < 2; ++i)
    {
        voices_[i].gain_left  = (1.0f - pans[i]) / kSettleScale;
        voices_[i].gain_right = pans[i] / kSettleScale;
    }
}

void Chorus::SetPan(float pan)
{
    SetPan(pan, pan);
}

void Chorus::SetLfoDepth(float depthl, float depthr)
{
    voices_[0].depth = Clamp(depthl, 0.0f, kMaxDepth);
    voices_[1].depth = Clamp(depthr, 0.0f, kMaxDepth);
    for(Voice& voice : voices_)
        UpdateSweep(voice);
}

void Chorus::SetLfoDepth(float depth)
{
    SetLfoDepth(depth, depth);
}

void Chorus::SetLfoFreq(float freql, float freqr)
{
    const float freqs[2] = {Clamp(freql, 0.0f, kMaxLfoFreq), Clamp(freqr, 0.0f, kMaxLfoFreq)};
    for(int i = 0; i < 2; ++i)
    {
        voices_[i].lfo_increment = static_cast<uint32_t>(freqs[i] / sample_rate_ * kPhaseSteps);
    }
}

void Chorus::SetLfoFreq(float freq)
{
    SetLfoFreq(freq, freq);
}

void Chorus::SetDelay(float delayl, float delayr)
{
    const float values[2] = {Clamp(delayl, 0.0f, 1.0f), Clamp(delayr, 0.0f, 1.0f)};
    for(int i = 0; i < 2; ++i)
    {
        const float ms        = kMinDelayMs + kDelayRangeMs * values[i];
        const float samples   = ms * 0.001f * sample_rate_;
        voices_[i].base_delay = samples > kMinDelaySamples ? samples : kMinDelaySamples;
        UpdateSweep(voices_[i]);
    }
}

void Chorus::SetDelay(float delay)
{
    SetDelay(delay, delay);
}

void Chorus::SetFeedback(float feedbackl, float feedbackr)
{
    voices_[0].feedback = Clamp(feedbackl, -kMaxFeedback, kMaxFeedback);
    voices_[1].feedback = Clamp(feedbackr, -kMaxFeedback, kMaxFeedback);
}

void Chorus::SetFeedback(float feedback)
{
    SetFeedback(feedback, feedback);
}

}  // namespace daisysp
