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
using host::Gpio;
using host::PinChange;

dsy_gpio Pin(dsy_gpio_port port, uint8_t pin, dsy_gpio_mode mode, dsy_gpio_pull pull = DSY_GPIO_NOPULL)
{
    dsy_gpio gpio;
    gpio.pin  = {port, pin};
    gpio.mode = mode;
    gpio.pull = pull;
    return gpio;
}

TEST(GpioOutput, RecordsEachChangeOfLevelWithItsTime)
{
    const dsy_gpio gate = Pin(DSY_GPIOA, 1, DSY_GPIO_MODE_OUTPUT_PP);
    dsy_gpio_init(&gate);
    dsy_gpio_write(&gate, 1);
    daisy::System::Delay(5);
    dsy_gpio_write(&gate, 7);  // any non-zero level is high
    dsy_gpio_write(&gate, 0);
    daisy::System::Delay(1);
    dsy_gpio_toggle(&gate);

    EXPECT_EQ(Gpio::Get().OutputHistory(DSY_GPIOA, 1), (std::vector<PinChange>{{0, 1}, {240, 0}, {288, 1}}));
    EXPECT_EQ(Gpio::Get().OutputLevel(DSY_GPIOA, 1), 1);
    EXPECT_EQ(dsy_gpio_read(&gate), 1);
    EXPECT_TRUE(Gpio::Get().OutputHistory(DSY_GPIOA, 0).empty());
}

struct InputCase
{
    dsy_gpio_pull pull;
    int           held;  // -1: the world holds nothing
    uint8_t       reads;
};

class GpioInput : public ::testing::TestWithParam<InputCase>
{};

TEST_P(GpioInput, ReadsTheWorldsLevelOrElseItsPull)
{
    const dsy_gpio input = Pin(DSY_GPIOD, 11, DSY_GPIO_MODE_INPUT, GetParam().pull);
    dsy_gpio_init(&input);
    if(GetParam().held >= 0)
        Gpio::Get().HoldInput(DSY_GPIOD, 11, static_cast<uint8_t>(GetParam().held));
    EXPECT_EQ(dsy_gpio_read(&input), GetParam().reads);
}

INSTANTIATE_TEST_SUITE_P(
    PullsAndHolds, GpioInput,
    ::testing::Values(InputCase{DSY_GPIO_PULLUP, -1, 1}, InputCase{DSY_GPIO_PULLDOWN, -1, 0},
                      InputCase{DSY_GPIO_NOPULL, -1, 0}, InputCase{DSY_GPIO_PULLUP, 0, 0},
                      InputCase{DSY_GPIO_PULLDOWN, 1, 1}, InputCase{DSY_GPIO_NOPULL, 1, 1}));

TEST(GpioInputHold, AReleasedInputFallsBackToItsPull)
{
    const dsy_gpio input = Pin(DSY_GPIOD, 11, DSY_GPIO_MODE_INPUT, DSY_GPIO_PULLUP);
    dsy_gpio_init(&input);
    Gpio::Get().HoldInput(DSY_GPIOD, 11, 0);
    EXPECT_EQ(dsy_gpio_read(&input), 0);
    Gpio::Get().ReleaseInput(DSY_GPIOD, 11);
    EXPECT_EQ(dsy_gpio_read(&input), 1);
}

TEST(GpioPins, UnconnectedAndNonexistentPinsDoNothingAndReadLow)
{
    for(const dsy_gpio& pin : {Pin(DSY_GPIOX, 0, DSY_GPIO_MODE_OUTPUT_PP, DSY_GPIO_PULLUP),
                               Pin(DSY_GPIOA, 16, DSY_GPIO_MODE_OUTPUT_PP, DSY_GPIO_PULLUP)})
    {
        dsy_gpio_init(&pin);
        dsy_gpio_write(&pin, 1);
        EXPECT_EQ(dsy_gpio_read(&pin), 0);
        EXPECT_FALSE(Gpio::Get().Initialised(pin.pin.port, pin.pin.pin));
        EXPECT_TRUE(Gpio::Get().OutputHistory(pin.pin.port, pin.pin.pin).empty());
    }
}

TEST(GpioPins, TheHeaderPinTableEndsAtPin30AndAnUnknownPinIsUnconnected)
{
    const dsy_gpio_pin first = daisy::DaisySeed::GetPin(0);
    const dsy_gpio_pin last  = daisy::DaisySeed::GetPin(30);
    EXPECT_EQ(first.port, DSY_GPIOB);
    EXPECT_EQ(first.pin, 12);
    EXPECT_EQ(last.port, DSY_GPIOB);
    EXPECT_EQ(last.pin, 15);
    for(uint8_t unknown : {31, 32, 255})
        EXPECT_EQ(daisy::DaisySeed::GetPin(unknown).port, DSY_GPIOX) << int(unknown);
}

TEST(GpioPins, AnUninitialisedPinReadsLowWhateverTheWorldHolds)
{
    Gpio::Get().HoldInput(DSY_GPIOB, 3, 1);
    const dsy_gpio pin = Pin(DSY_GPIOB, 3, DSY_GPIO_MODE_INPUT);
    EXPECT_EQ(dsy_gpio_read(&pin), 0);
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
    const ResetCase& c   = GetParam();
    const dsy_gpio   pg3 = Pin(DSY_GPIOG, 3, DSY_GPIO_MODE_OUTPUT_PP);
    daisy::System::Delay(7);
    if(c.drive_boot_pin)
    {
        dsy_gpio_init(&pg3);
        dsy_gpio_write(&pg3, 1);
    }
    daisy::System::Delay(c.high_ms);
    if(c.low_again)
        dsy_gpio_write(&pg3, 0);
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
    const dsy_gpio pg3 = Pin(DSY_GPIOG, 3, DSY_GPIO_MODE_INPUT);
    dsy_gpio_init(&pg3);
    Gpio::Get().HoldInput(DSY_GPIOG, 3, 1);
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
