#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <type_traits>

#include "delayline.h"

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

}  // namespace
