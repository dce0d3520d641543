#include "overdrive.h"

#include <cmath>

#include "clamp.h"

namespace daisysp
{
namespace
{

// The quintic t(15 - 10t^2 + 3t^4)/8 has slope 15/8 at zero; scaling its input by 8/15
// gives the unclipped curve unit slope, so drive 0 leaves quiet signals unchanged.
constexpr float kKneeScale    = 8.0f / 15.0f;
constexpr float kQuinticScale = 3.0f / 8.0f;
// Pre-gain 10^(2 d): 0 dB at drive 0, +40 dB at drive 1.
constexpr double kPreGainLn = 2.0 * 2.302585092994046;
// The reference whose loudness the post-gain holds: a sine at -6 dBFS.
constexpr double kReferenceAmplitude = 0.5;
constexpr int    kQuadraturePoints   = 256;
constexpr double kHalfPi             = 1.5707963267948966;

double Curve(double t)
{
    t               = t < -1.0 ? -1.0 : (t > 1.0 ? 1.0 : t);
    const double t2 = t * t;
    return t * (15.0 + t2 * (-10.0 + 3.0 * t2)) / 8.0;
}

double PreGain(double drive)
{
    return std::exp(kPreGainLn * drive);
}

// The gain that brings the RMS of the clipped reference sine back to the RMS of the
// reference itself, by midpoint quadrature over a quarter period (the curve is odd, so
// one quarter holds the whole mean square).
double LoudnessGain(double drive)
{
    const double scale = PreGain(drive) * kKneeScale * kReferenceAmplitude;
    double       sum   = 0.0;
    for(int i = 0; i < kQuadraturePoints; ++i)
    {
        const double y = Curve(scale * std::sin(kHalfPi * (i + 0.5) / kQuadraturePoints));
        sum += y * y;
    }
    const double reference_rms = kReferenceAmplitude / std::sqrt(2.0);
    return reference_rms / std::sqrt(sum / kQuadraturePoints);
}

}  // namespace

void Overdrive::Init()
{
    for(int i = 0; i <= kPostGainSteps; ++i)
    {
        post_gain_table_[i] = static_cast<float>(LoudnessGain(static_cast<double>(i) / kPostGainSteps));
    }
    SetDrive(0.5f);
}

void Overdrive::SetDrive(float drive)
{
    drive                = Clamp(drive, 0.0f, 1.0f);
    drive_               = drive;
    pre_gain_            = std::exp(static_cast<float>(kPreGainLn) * drive) * kKneeScale;
    upper_limit_         = 1.0f / pre_gain_;
    lower_limit_         = -upper_limit_;
    const float position = drive * kPostGainSteps;
    int         step     = static_cast<int>(position);
    if(step >= kPostGainSteps)
        step = kPostGainSteps - 1;
    const float frac = position - static_cast<float>(step);
    const float gain = post_gain_table_[step] + frac * (post_gain_table_[step + 1] - post_gain_table_[step]);
    post_gain_       = gain * kQuinticScale;
}

}  // namespace daisysp
