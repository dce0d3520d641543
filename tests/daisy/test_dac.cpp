// The DAC: writes recorded with time, code and voltage; codes past full scale hold
// the 3.3 V rail.
#include <gtest/gtest.h>

#include "daisy_seed.h"
#include "host/clock.h"
#include "host/dac.h"

namespace
{
using daisy::DacHandle;
using host::Dac;

DacHandle::Config Config(DacHandle::Channel chn, DacHandle::BitDepth depth = DacHandle::BitDepth::BITS_12)
{
    return {chn, DacHandle::Mode::POLLING, depth, DacHandle::BufferState::ENABLED};
}

struct VoltsCase
{
    uint16_t code;
    float    volts;
};

class DacVolts : public ::testing::TestWithParam<VoltsCase>
{};

TEST_P(DacVolts, ProducesTheCodesShareOf3V3AndSaturatesAboveFullScale)
{
    DacHandle dac;
    dac.Init(Config(DacHandle::Channel::BOTH));
    ASSERT_EQ(dac.WriteValue(DacHandle::Channel::TWO, GetParam().code), DacHandle::Result::OK);
    EXPECT_EQ(Dac::Get().Code(1), GetParam().code);
    EXPECT_NEAR(Dac::Get().Volts(1), GetParam().volts, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Codes, DacVolts,
                         ::testing::Values(VoltsCase{0, 0.f}, VoltsCase{2047, 3.3f * 2047 / 4095},
                                           VoltsCase{4095, 3.3f}, VoltsCase{4096, 3.3f},
                                           VoltsCase{4134, 3.3f}, VoltsCase{13127, 3.3f},
                                           VoltsCase{65535, 3.3f}));

TEST(Dac, RecordsEveryWriteWithItsTimeChannelAndCode)
{
    DacHandle dac;
    dac.Init(Config(DacHandle::Channel::BOTH));
    dac.WriteValue(DacHandle::Channel::BOTH, 0);
    daisy::System::Delay(25);
    dac.WriteValue(DacHandle::Channel::ONE, 6143);

    const auto& writes = Dac::Get().Writes();
    ASSERT_EQ(writes.size(), 3u);
    EXPECT_EQ(writes[0].channel, 0);
    EXPECT_EQ(writes[1].channel, 1);
    EXPECT_EQ(writes[1].frame, 0u);
    EXPECT_EQ(writes[2].frame, 25u * 48u);
    EXPECT_EQ(writes[2].channel, 0);
    EXPECT_EQ(writes[2].code, 6143);
    EXPECT_FLOAT_EQ(writes[2].volts, 3.3f);
    EXPECT_EQ(Dac::Get().Code(1), 0);
}

TEST(Dac, AChannelThatWasNotEnabledTakesNoWrite)
{
    DacHandle dac;
    EXPECT_EQ(dac.WriteValue(DacHandle::Channel::ONE, 100), DacHandle::Result::ERR);
    dac.Init(Config(DacHandle::Channel::ONE));
    EXPECT_EQ(dac.WriteValue(DacHandle::Channel::BOTH, 100), DacHandle::Result::ERR);
    EXPECT_EQ(Dac::Get().Code(0), 100);
    EXPECT_EQ(Dac::Get().Code(1), 0);
    EXPECT_EQ(Dac::Get().Writes().size(), 1u);
}

TEST(Dac, EightBitCodesReachFullScaleAt255)
{
    DacHandle dac;
    dac.Init(Config(DacHandle::Channel::BOTH, DacHandle::BitDepth::BITS_8));
    dac.WriteValue(DacHandle::Channel::ONE, 255);
    dac.WriteValue(DacHandle::Channel::TWO, 51);
    EXPECT_FLOAT_EQ(Dac::Get().Volts(0), 3.3f);
    EXPECT_NEAR(Dac::Get().Volts(1), 0.66f, 1e-5f);
}
}  // namespace
