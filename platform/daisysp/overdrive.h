// Overdrive: a memoryless soft clipper whose pre-gain rises with the drive while its
// post-gain holds the loudness of a -6 dBFS sine steady, so drive changes tone, not level.
#pragma once

namespace daisysp
{

class Overdrive
{
  public:
    // Computes the loudness table; drive 0.5.
    void Init();

    // Drive 0-1 (anything else, NaN included, is limited to that range): the pre-gain
    // runs from 0 dB to +40 dB. Costs one expf and one division, so it can follow a
    // modulation every sample.
    void  SetDrive(float drive);
    float GetDrive() const { return drive_; }

    // No state: one instance can serve any number of channels.
    float Process(float in) const
    {
        // Limiting the input (not the scaled value against constants) keeps compilers from
        // turning the clipped case into a branch, which noisy input would mispredict; NaN
        // ends at the lower limit.
        float x = in > lower_limit_ ? in : lower_limit_;
        x       = x < upper_limit_ ? x : upper_limit_;
        // A quintic that reaches +-1 with zero slope and zero curvature at the knee: below
        // the knee the output holds harmonics up to the fifth only (little aliasing), and
        // the knee itself is smooth to the second derivative. Its leading 3 and the 1/8
        // sit in post_gain_.
        const float t  = x * pre_gain_;
        const float t2 = t * t;
        return post_gain_ * t * ((t2 - 10.0f / 3.0f) * t2 + 5.0f);
    }

  private:
    // Drive values between which the post-gain table interpolates.
    static constexpr int kPostGainSteps = 32;

    float drive_;
    // Input gain including the knee scaling, so Process needs one multiply for both.
    float pre_gain_;
    // The input levels at which the curve reaches its knee: -1 and +1 over pre_gain_.
    float lower_limit_;
    float upper_limit_;
    // Output gain including the quintic's 3/8.
    float post_gain_;
    float post_gain_table_[kPostGainSteps + 1];
};

}  // namespace daisysp
