#include "adsr.h"

#include "portable_math.h"

namespace daisysp
{
namespace
{

// Overshoot of the attack's target above 1, and of the decay's and release's targets
// below their ends (Adsr::kDecayOvershoot), as a share of the segment's span. The
// attack's large overshoot gives it a nearly linear, punchy rise; the small one of the
// others gives the natural exponential fall of about 80 dB over the set time.
constexpr float kAttackOvershoot = 0.3f;
// ln((1 + overshoot) / overshoot): the natural-log span each segment's one-pole covers.
constexpr float kAttackSpan = 1.4663370687934272f;
constexpr float kDecaySpan  = 9.2104403669765169f;

constexpr float kFallbackRate   = 48000.0f;
constexpr float kMaxSampleRate  = 1e7f;
constexpr float kDefaultTime    = 0.1f;
constexpr float kDefaultSustain = 0.7f;

}  // namespace

void Adsr::Init(float sample_rate, int block_size)
{
    // A rate that is not a positive finite number reads as 48 kHz; the largest is limited
    // so that times in steps stay finite.
    const float rate  = sample_rate > 0.0f && sample_rate < kMaxSampleRate ? sample_rate : kFallbackRate;
    steps_per_second_ = rate / static_cast<float>(block_size > 0 ? block_size : 1);
    attack_.target    = 1.0f + kAttackOvershoot;
    release_.target   = -kDecayOvershoot;
    SetSustainLevel(kDefaultSustain);
    SetTime(ADSR_SEG_ATTACK, kDefaultTime);
    SetTime(ADSR_SEG_DECAY, kDefaultTime);
    SetTime(ADSR_SEG_RELEASE, kDefaultTime);
    level_   = 0.0f;
    segment_ = ADSR_SEG_IDLE;
}

// The one-pole step level += rate (target - level) leaves (1 - rate)^n of the distance
// to the target after n steps. Overshooting the end by `overshoot` of the span, the end
// is reached when that share has fallen from 1 + overshoot to overshoot, so
// (1 - rate)^N = overshoot / (1 + overshoot) for a segment of N steps:
// rate = 1 - e^(-span / N). For long segments the rate is tiny (2e-6 for 10 s), so it is
// computed as one function that keeps its precision there, not as 1 minus an exponential.
float Adsr::RateOf(float time, float span) const
{
    const float steps = Clamp(time, 0.0f, kMaxTime) * steps_per_second_;
    // Under one step the segment ends at the next Process.
    if(steps < 1.0f)
        return 1.0f;
    return portable::OneMinusExpNeg(span / steps);
}

void Adsr::SetTime(int segment, float time)
{
    switch(segment)
    {
        case ADSR_SEG_ATTACK: attack_.rate = RateOf(time, kAttackSpan); break;
        case ADSR_SEG_DECAY: decay_rate_ = RateOf(time, kDecaySpan); break;
        case ADSR_SEG_RELEASE: release_.rate = RateOf(time, kDecaySpan); break;
        default: break;
    }
}

}  // namespace daisysp
