// GPIO pins: output levels with their history, inputs with pull resistors and the
// world's hold, and the reset that the boot pin turns into a bootloader entry.
#include <gtest/gtest.h>

#include <vector>

#include "daisy_seed.h"
#include "host/clock.h"
#include "host/gpio.h"
#include "host/run.h"

namespace host
{
bool operator==(const PinChange& a, const PinChange& b)
{
    return a.frame == b.frame && a.level == b.level;
}
}  // namespace host

namespace
{
using daisy::GPIO;
using daisy::Pin;
using host::Gpio;
using host::PinChange;

GPIO Configured(Pin pin, GPIO::Mode mode, GPIO::Pull pull = GPIO::Pull::NOPULL)
{
    GPIO gpio;
    gpio.Init(pin, mode, pull);
    return gpio;
}

TEST(GpioOutput, RecordsEachChangeOfLevelWithItsTime)
{
    GPIO gate = Configured(Pin(daisy::PORTA, 1), GPIO::Mode::OUTPUT);
    gate.Write(true);
    daisy::System::Delay(5);
    gate.Write(true);  // the same level again is no change
    gate.Write(false);
    daisy::System::Delay(1);
    gate.Toggle();

    EXPECT_EQ(Gpio::Get().OutputHistory(daisy::PORTA, 1),
              (std::vector<PinChange>{{0, 1}, {240, 0}, {288, 1}}));
    EXPECT_EQ(Gpio::Get().OutputLevel(daisy::PORTA, 1), 1);
    EXPECT_TRUE(gate.Read());
    EXPECT_TRUE(Gpio::Get().OutputHistory(daisy::PORTA, 0).empty());
}

struct ModeCase
{
    GPIO::Mode mode;
    bool       reads_back;  // whether Read gives the driven level
};

class GpioMode : public ::testing::TestWithParam<ModeCase>
{};

TEST_P(GpioMode, OutputsReadBackWhatTheyDriveAndAnalogPinsReadLow)
{
    GPIO pin = Configured(Pin(daisy::PORTC, 4), GetParam().mode);
    Gpio::Get().HoldInput(daisy::PORTC, 4, 0);
    pin.Write(true);
    EXPECT_EQ(pin.Read(), GetParam().reads_back);
}

INSTANTIATE_TEST_SUITE_P(Modes, GpioMode,
                         ::testing::Values(ModeCase{GPIO::Mode::OUTPUT, true},
                                           ModeCase{GPIO::Mode::OPEN_DRAIN, true},
                                           ModeCase{GPIO::Mode::ANALOG, false},
                                           ModeCase{GPIO::Mode::INPUT, false}));

struct InputCase
{
    GPIO::Pull pull;
    int        held;  // -1: the world holds nothing
    bool       reads;
};

class GpioInput : public ::testing::TestWithParam<InputCase>
{};

TEST_P(GpioInput, ReadsTheWorldsLevelOrElseItsPull)
{
    GPIO input = Configured(Pin(daisy::PORTD, 11), GPIO::Mode::INPUT, GetParam().pull);
    if(GetParam().held >= 0)
        Gpio::Get().HoldInput(daisy::PORTD, 11, static_cast<uint8_t>(GetParam().held));
    EXPECT_EQ(input.Read(), GetParam().reads);
}

INSTANTIATE_TEST_SUITE_P(
    PullsAndHolds, GpioInput,
    ::testing::Values(InputCase{GPIO::Pull::PULLUP, -1, true}, InputCase{GPIO::Pull::PULLDOWN, -1, false},
                      InputCase{GPIO::Pull::NOPULL, -1, false}, InputCase{GPIO::Pull::PULLUP, 0, false},
                      InputCase{GPIO::Pull::PULLDOWN, 1, true}, InputCase{GPIO::Pull::NOPULL, 1, true}));

TEST(GpioInputHold, AReleasedInputFallsBackToItsPull)
{
    GPIO input = Configured(Pin(daisy::PORTD, 11), GPIO::Mode::INPUT, GPIO::Pull::PULLUP);
    Gpio::Get().HoldInput(daisy::PORTD, 11, 0);
    EXPECT_FALSE(input.Read());
    Gpio::Get().ReleaseInput(daisy::PORTD, 11);
    EXPECT_TRUE(input.Read());
}

TEST(GpioPins, UnconnectedAndNonexistentPinsDoNothingAndReadLow)
{
    for(const Pin pin : {Pin(daisy::PORTX, 0), Pin(daisy::PORTA, 16), Pin()})
    {
        GPIO gpio = Configured(pin, GPIO::Mode::OUTPUT, GPIO::Pull::PULLUP);
        gpio.Write(true);
        EXPECT_FALSE(gpio.Read());
        EXPECT_FALSE(Gpio::Get().Initialised(pin.port, pin.pin));
        EXPECT_TRUE(Gpio::Get().OutputHistory(pin.port, pin.pin).empty());
    }
}

TEST(GpioPins, TheHeaderPinTableEndsAtPin30AndAnUnknownPinIsUnconnected)
{
    const Pin first = daisy::DaisySeed::GetPin(0);
    const Pin last  = daisy::DaisySeed::GetPin(30);
    EXPECT_EQ(first.port, daisy::PORTB);
    EXPECT_EQ(first.pin, 12);
    EXPECT_EQ(last.port, daisy::PORTB);
    EXPECT_EQ(last.pin, 15);
    for(uint8_t unknown : {31, 32, 255})
        EXPECT_EQ(daisy::DaisySeed::GetPin(unknown).port, daisy::PORTX) << int(unknown);
}

TEST(GpioPins, AnUninitialisedPinReadsLowWhateverTheWorldHolds)
{
    Gpio::Get().HoldInput(daisy::PORTB, 3, 1);
    GPIO pin;
    EXPECT_FALSE(pin.Read());
    EXPECT_EQ(Gpio::Get().Read(Pin(daisy::PORTB, 3)), 0);
}

struct ResetCase
{
    const char*         name;
    bool                drive_boot_pin;
    uint32_t            high_ms;
    bool                low_again;
    host::RunEnded::Why why;
};

class SystemReset : public ::testing::TestWithParam<ResetCase>
{};

TEST_P(SystemReset, EntersTheBootloaderOnlyAfterTheBootPinWasHigh10Ms)
{
    const ResetCase& c = GetParam();
    GPIO             pg3;
    daisy::System::Delay(7);
    if(c.drive_boot_pin)
    {
        pg3.Init(Pin(daisy::PORTG, 3), GPIO::Mode::OUTPUT);
        pg3.Write(true);
    }
    daisy::System::Delay(c.high_ms);
    if(c.low_again)
        pg3.Write(false);
    try
    {
        HAL_NVIC_SystemReset();
    }
    catch(const host::RunEnded& end)
    {
        EXPECT_EQ(end.why, c.why);
        EXPECT_EQ(end.frame, host::Clock::Frames());
        return;
    }
    FAIL() << "the reset returned";
}

INSTANTIATE_TEST_SUITE_P(
    BootPin, SystemReset,
    ::testing::Values(ResetCase{"HighFor10Ms", true, 10, false, host::RunEnded::Why::BootloaderReset},
                      ResetCase{"HighFor1s", true, 1000, false, host::RunEnded::Why::BootloaderReset},
                      ResetCase{"HighFor9Ms", true, 9, false, host::RunEnded::Why::Reset},
                      ResetCase{"HighThenLow", true, 10, true, host::RunEnded::Why::Reset},
                      ResetCase{"NeverDriven", false, 10, false, host::RunEnded::Why::Reset}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SystemResetInput, ABootPinHeldHighFromOutsideIsNotDrivenByTheFirmware)
{
    Configured(Pin(daisy::PORTG, 3), GPIO::Mode::INPUT);
    Gpio::Get().HoldInput(daisy::PORTG, 3, 1);
    daisy::System::Delay(20);
    try
    {
        HAL_NVIC_SystemReset();
    }
    catch(const host::RunEnded& end)
    {
        EXPECT_EQ(end.why, host::RunEnded::Why::Reset);
    }
}
}  // namespace
