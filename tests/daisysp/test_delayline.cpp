#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <type_traits>

#include "delayline.h"
#include "support_analysis.h"

namespace
{

constexpr size_t kSize = 96000;
using Line             = daisysp::DelayLine<float, kSize>;

// The engine places its lines in a memory section that start-up code does not construct.
static_assert(std::is_trivially_default_constructible<Line>::value, "a delay line must need no constructor");
static_assert(sizeof(Line) < kSize * sizeof(float) + 64, "the storage must be inside the object");

// A line of 96000 floats is too large for the stack; each test gets a fresh one, filled
// with garbage first so that Init has to do the clearing.
class DelayLineTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        line_ = std::make_unique<Line>();
        for(size_t i = 0; i < kSize; ++i)
            line_->Write(1234.5f);
        line_->Init();
    }

    // Writes 1, 2, 3, ... n: the value written k samples before the newest is n - k + 1.
    void WriteRamp(size_t n)
    {
        for(size_t i = 1; i <= n; ++i)
            line_->Write(static_cast<float>(i));
    }

    std::unique_ptr<Line> line_;
};

TEST_F(DelayLineTest, InitClearsToSilenceWithADelayOfOneSample)
{
    for(size_t i = 0; i < kSize; ++i)
    {
        ASSERT_EQ(line_->Read(), 0.0f);
        line_->Write(0.0f);
    }
    line_->Write(0.75f);
    EXPECT_EQ(line_->Read(), 0.75f);
    line_->Write(-0.25f);
    EXPECT_EQ(line_->Read(), -0.25f);
}

TEST_F(DelayLineTest, AnIntegerDelayReadsTheSampleWrittenThatManySamplesAgo)
{
    WriteRamp(2 * kSize + 17);  // wrapped twice, so the index arithmetic is exercised
    const float newest = static_cast<float>(2 * kSize + 17);
    for(size_t delay : {size_t{1}, size_t{2}, size_t{14400}, kSize - 1})
    {
        line_->SetDelay(delay);
        EXPECT_EQ(line_->Read(), newest - delay + 1) << "size_t delay " << delay;
        line_->SetDelay(static_cast<float>(delay));
        EXPECT_EQ(line_->Read(), newest - delay + 1) << "float delay " << delay;
    }
}

TEST_F(DelayLineTest, ADelayOfZeroReadsTheOldestSample)
{
    WriteRamp(kSize + 5);
    const float oldest = 6.0f;
    line_->SetDelay(size_t{0});
    EXPECT_EQ(line_->Read(), oldest);
    line_->SetDelay(0.0f);
    EXPECT_EQ(line_->Read(), oldest);
    EXPECT_EQ(line_->Read(0.0f), oldest);
}

TEST_F(DelayLineTest, TheFractionInterpolatesLinearlyTowardsTheOlderSample)
{
    WriteRamp(1000);
    // On a ramp linear interpolation is exact: a delay of d reads 1000 - d + 1.
    for(float delay : {1.25f, 2.5f, 14.75f, 999.5f})
    {
        line_->SetDelay(delay);
        EXPECT_FLOAT_EQ(line_->Read(), 1001.0f - delay) << "delay " << delay;
        EXPECT_FLOAT_EQ(line_->Read(delay), 1001.0f - delay) << "delay " << delay;
    }
    line_->SetDelay(kSize - 1 + 0.5f);
    WriteRamp(kSize);
    EXPECT_FLOAT_EQ(line_->Read(), 1.5f);
}

TEST_F(DelayLineTest, ReadAtADelayLeavesTheSetDelayAlone)
{
    WriteRamp(100);
    line_->SetDelay(size_t{10});
    EXPECT_EQ(line_->Read(3.0f), 98.0f);
    EXPECT_EQ(line_->Read(), 91.0f);
}

TEST_F(DelayLineTest, ResetSilencesALineThatHeldSound)
{
    WriteRamp(500);
    line_->SetDelay(size_t{200});
    line_->Reset();
    EXPECT_EQ(line_->Read(), 0.0f);
    EXPECT_EQ(line_->Read(0.0f), 0.0f);
    line_->Write(0.5f);
    EXPECT_EQ(line_->Read(), 0.5f);
}

struct DelayCase
{
    float  delay;
    size_t reads_like;  // an integer delay, 0 for the oldest sample
};

TEST_F(DelayLineTest, AnyFloatDelayIsLimitedToTheLine)
{
    constexpr float kInf    = std::numeric_limits<float>::infinity();
    const DelayCase cases[] = {
        {-1.0f, 0},        {-1e30f, 0},       {-kInf, 0},         {std::nanf(""), 0}, {0.5f, 0},
        {95999.0f, 95999}, {96000.0f, 95999}, {100800.0f, 95999}, {1e30f, 95999},     {kInf, 95999},
    };
    WriteRamp(kSize + 1000);
    for(const DelayCase& c : cases)
    {
        line_->SetDelay(c.delay);
        const float got    = line_->Read();
        const float got_at = line_->Read(c.delay);
        line_->SetDelay(c.reads_like);
        EXPECT_EQ(got, line_->Read()) << "delay " << c.delay;
        EXPECT_EQ(got_at, line_->Read()) << "delay " << c.delay;
    }
    for(size_t delay : {kSize, kSize + 1, std::numeric_limits<size_t>::max()})
    {
        line_->SetDelay(delay);
        const float got = line_->Read();
        line_->SetDelay(kSize - 1);
        EXPECT_EQ(got, line_->Read()) << "size_t delay " << delay;
    }
}

// The engine's delay stage: the output is the input plus the delayed signal, and the
// feedback gain times that sum is written back.
float FeedbackStep(Line& line, float in, float feedback)
{
    const float out = in + line.Read();
    line.Write(feedback * out);
    return out;
}

// Without settling, a loop at feedback 0.5 halves its echo every pass: after about 126
// passes it is denormal and stays so for 23 more, and each pass also leaves a floor of
// rounding below it; the whole buffer then holds denormals that are slow to process
// on many processors (unless the hardware flushes them, which it does not by default).
TEST_F(DelayLineTest, AFeedbackLoopEndsInExactSilenceOnceItsInputStops)
{
    struct Case
    {
        float delay;
        float feedback;
    };
    const Case cases[] = {{480.0f, 0.5f}, {480.5f, 0.9f}, {1.0f, 0.99f}, {37.25f, -0.7f}};
    for(const Case& c : cases)
    {
        line_->Init();
        line_->SetDelay(c.delay);
        const std::vector<float> noise = analysis::Noise(4800);
        for(float x : noise)
            FeedbackStep(*line_, x, c.feedback);
        // Long enough for the echo to fall from full scale to kSettleLevel and below.
        const int kSilence = static_cast<int>(c.delay + 1.0f) * 4000 + 96000;
        int       denormal = 0;
        float     last     = 1.0f;
        for(int n = 0; n < kSilence; ++n)
        {
            last = FeedbackStep(*line_, 0.0f, c.feedback);
            denormal += std::fpclassify(last) == FP_SUBNORMAL;
        }
        EXPECT_EQ(denormal, 0) << "delay " << c.delay << " feedback " << c.feedback;
        EXPECT_EQ(last, 0.0f) << "delay " << c.delay << " feedback " << c.feedback;
        // Every slot of the line, not only those the set delay reads.
        int nonzero = 0;
        for(size_t d = 1; d <= kSize; ++d)
            nonzero += line_->Read(static_cast<float>(d % kSize)) != 0.0f;
        EXPECT_EQ(nonzero, 0) << "delay " << c.delay << " feedback " << c.feedback;
    }
}

// Settling leaves audible levels alone: a sample is stored as written down to 1e-15.
TEST_F(DelayLineTest, SamplesAreStoredExactlyDownToTheSettleLevel)
{
    const float kept[] = {1.0f, -0.3f, 1e-6f, -1e-12f, daisysp::kSettleLevel, -daisysp::kSettleLevel,
                          std::numeric_limits<float>::max()};
    for(float x : kept)
    {
        line_->Write(x);
        EXPECT_EQ(line_->Read(), x);
    }
    const float dropped[] = {std::nextafter(daisysp::kSettleLevel, 0.0f), 1e-20f, -1e-30f,
                             std::numeric_limits<float>::denorm_min(), -0.0f};
    for(float x : dropped)
    {
        line_->Write(x);
        EXPECT_EQ(line_->Read(), 0.0f) << x;
    }
}

// A non-finite sample in the loop shows in the output of the frame it arrives in and
// nowhere else: it is stored as silence, so it does not come back as an echo.
TEST_F(DelayLineTest, ANonFiniteSampleIsNotEchoed)
{
    constexpr float kInf = std::numeric_limits<float>::infinity();
    for(float bad : {std::nanf(""), kInf, -kInf})
    {
        line_->Init();
        line_->SetDelay(100.5f);
        int non_finite = 0;
        for(int n = 0; n < 20000; ++n)
        {
            const float in  = n == 500 ? bad : 0.25f * std::sin(0.01f * static_cast<float>(n));
            const float out = FeedbackStep(*line_, in, 0.8f);
            non_finite += !std::isfinite(out);
        }
        EXPECT_EQ(non_finite, 1) << bad;
    }
}

}  // namespace
