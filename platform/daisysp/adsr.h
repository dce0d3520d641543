// Adsr: an envelope of exponential segments, attack towards 1, decay towards the sustain
// level while the gate is held, release towards 0, each ending exactly (no endless tail).
#pragma once

#include <cstdint>

#include "clamp.h"

namespace daisysp
{

// Segment numbers, as SetTime takes them and GetCurrentSegment reports them. While the
// gate is held after the attack the envelope stays in the decay segment, at the sustain
// level once it has reached it.
enum
{
    ADSR_SEG_IDLE    = 0,
    ADSR_SEG_ATTACK  = 1,
    ADSR_SEG_DECAY   = 2,
    ADSR_SEG_RELEASE = 4,
};

class Adsr
{
  public:
    // Longest segment time; longer ones, and infinity, are limited to it.
    static constexpr float kMaxTime = 100.0f;

    // Idle at 0; attack 0.1 s, decay 0.1 s, sustain 0.7, release 0.1 s. Process is
    // called once per block of block_size samples, so times count in blocks.
    void Init(float sample_rate, int block_size = 1);

    // Time in seconds of ADSR_SEG_ATTACK (from 0 to 1), ADSR_SEG_DECAY (from 1 to a
    // sustain of 0) or ADSR_SEG_RELEASE (from 1 to 0); other segment numbers are ignored.
    // Negative and NaN times read as 0: the segment ends in one step.
    void SetTime(int segment, float time);
    // Takes effect at once, also while sustaining; above 1 is taken as 1, and 0 or less
    // (NaN too) lets the envelope fall silent during the decay. Inline: a modulated
    // sustain sets it every sample.
    void SetSustainLevel(float level)
    {
        sustain_      = Clamp(level, 0.0f, 1.0f);
        decay_target_ = sustain_ - kDecayOvershoot;
    }

    // The envelope after this step, 0 to 1. A rising gate starts the attack from the
    // current level, a falling gate the release from the current level. The gate is held
    // exactly while the envelope is in its attack or decay (no other call changes the
    // segment), so the segment itself tells a gate's edges, and the gate then leaves two
    // segments to tell apart: one comparison for the usual steps (sustaining, idle).
    float Process(bool gate)
    {
        if(gate)
        {
            if(segment_ == ADSR_SEG_DECAY)
            {
                // Sustaining, the usual state of a held envelope: the step below would
                // land on the sustain level again, so it is skipped.
                if(level_ != sustain_)
                {
                    level_ += decay_rate_ * (decay_target_ - level_);
                    if(level_ <= sustain_)
                        level_ = sustain_;
                }
                return level_;
            }
            // The attack, entered now if the gate has just risen.
            segment_ = ADSR_SEG_ATTACK;
            level_ += attack_.rate * (attack_.target - level_);
            if(level_ >= 1.0f)
            {
                level_   = 1.0f;
                segment_ = ADSR_SEG_DECAY;
            }
            return level_;
        }
        if(segment_ == ADSR_SEG_IDLE)
            return level_;
        // The release, entered now if the gate has just fallen.
        segment_ = ADSR_SEG_RELEASE;
        level_ += release_.rate * (release_.target - level_);
        if(level_ <= 0.0f)
        {
            level_   = 0.0f;
            segment_ = ADSR_SEG_IDLE;
        }
        return level_;
    }

    bool    IsRunning() const { return segment_ != ADSR_SEG_IDLE; }
    uint8_t GetCurrentSegment() const { return segment_; }

  private:
    // Overshoot of the decay's and release's targets below their ends, as a share of the
    // segment's span (adsr.cpp says why).
    static constexpr float kDecayOvershoot = 0.0001f;

    // One exponential segment: level += rate (target - level), the target overshooting
    // the segment's end so that it is crossed, and the segment ends, in the set time.
    struct Segment
    {
        float rate;
        float target;
    };

    float RateOf(float time, float span) const;

    float   steps_per_second_;
    Segment attack_;
    float   decay_rate_;  // the decay's target follows the sustain level: see below
    Segment release_;
    float   sustain_;       // 0 to 1: where the decay stops
    float   decay_target_;  // sustain level minus the overshoot
    float   level_;
    uint8_t segment_;
};

}  // namespace daisysp
