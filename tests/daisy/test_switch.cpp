// The debounced push-button: pressed only after eight pressed readings in a row.
#include <gtest/gtest.h>

#include "daisy_seed.h"
#include "host/gpio.h"

namespace
{
// The upload button's pin, PD11 (Seed pin 26).
constexpr daisy::GPIOPort kPort = daisy::PORTD;
constexpr uint8_t         kPin  = 11;

class SwitchDebounce : public ::testing::Test
{
  protected:
    void SetUp() override { button_.Init(daisy::DaisySeed::GetPin(26), 10.f); }

    void Readings(int count, bool pressed)
    {
        if(pressed)
            host::Gpio::Get().HoldInput(kPort, kPin, 0);
        else
            host::Gpio::Get().ReleaseInput(kPort, kPin);
        for(int i = 0; i < count; ++i)
            button_.Debounce();
    }

    daisy::Switch button_;
};

TEST_F(SwitchDebounce, InitialisesAnInputWithPullUp)
{
    EXPECT_EQ(host::Gpio::Get().Mode(kPort, kPin), daisy::GPIO::Mode::INPUT);
    EXPECT_EQ(host::Gpio::Get().InputLevel(kPort, kPin), 1);
    Readings(20, false);
    EXPECT_FALSE(button_.Pressed());
}

TEST_F(SwitchDebounce, IsPressedFromTheEighthLowReadingInARow)
{
    Readings(7, true);
    EXPECT_FALSE(button_.Pressed());
    Readings(1, true);
    EXPECT_TRUE(button_.Pressed());
    Readings(5, true);
    EXPECT_TRUE(button_.Pressed());
}

TEST_F(SwitchDebounce, OneReleasedReadingStartsTheCountAgain)
{
    Readings(7, true);
    Readings(1, false);
    Readings(7, true);
    EXPECT_FALSE(button_.Pressed());
    Readings(1, true);
    EXPECT_TRUE(button_.Pressed());
    Readings(1, false);
    EXPECT_FALSE(button_.Pressed());
}
}  // namespace
