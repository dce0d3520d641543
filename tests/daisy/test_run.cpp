// Booting an image and ending its run: at the stop time, by a reset, or into the
// bootloader, with the last picture of the display recorded.
#include <gtest/gtest.h>

#include "daisy_seed.h"
#include "host/clock.h"
#include "host/display.h"
#include "host/world.h"

namespace
{
using host::RunEnded;

daisy::DaisySeed  board;
daisy::LcdHD44780 lcd;
int               passes = 0;

int LoopingMain()
{
    board.Configure();
    board.Init(false);
    for(;;)
    {
        ++passes;
        board.DelayMs(25);
    }
}

int MainThatDrawsAndResets()
{
    daisy::LcdHD44780::Config config{};
    lcd.Init(config);
    board.DelayMs(5);
    lcd.Print("bye");
    HAL_NVIC_SystemReset();
}

int RebootingMain()
{
    daisy::GPIO pin;
    pin.Init(daisy::Pin(daisy::PORTG, 3), daisy::GPIO::Mode::OUTPUT);
    pin.Write(true);
    board.DelayMs(10);
    HAL_NVIC_SystemReset();
}

int ReturningMain()
{
    board.DelayMs(3);
    return 0;
}

TEST(RunFirmware, EndsAtTheStopTime)
{
    host::World::Get().StopAtSeconds(1.0);
    const RunEnded end = host::RunFirmware(LoopingMain);
    EXPECT_EQ(end.why, RunEnded::Why::StopTime);
    EXPECT_EQ(end.frame, 48000u);
    EXPECT_EQ(passes, 40);
}

TEST(RunFirmware, EndsWithAResetAndRecordsTheLastPicture)
{
    const RunEnded end = host::RunFirmware(MainThatDrawsAndResets);
    EXPECT_EQ(end.why, RunEnded::Why::Reset);
    EXPECT_EQ(end.frame, 5u * 48u);
    const auto& history = host::Display::Get().History();
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history.back().row[0], "bye             ");
    EXPECT_EQ(history.back().frame, 5u * 48u);
}

TEST(RunFirmware, EndsInTheBootloaderAfterTheRebootSequence)
{
    EXPECT_EQ(host::RunFirmware(RebootingMain).why, RunEnded::Why::BootloaderReset);
}

TEST(RunFirmware, AMainThatReturnsIdlesUntilTheStopTime)
{
    host::World::Get().StopAtFrame(480);
    const RunEnded end = host::RunFirmware(ReturningMain);
    EXPECT_EQ(end.why, RunEnded::Why::StopTime);
    EXPECT_EQ(end.frame, 480u);
}

TEST(RunFirmware, AMainThatReturnsWithoutAStopTimeEndsTheRunThere)
{
    const RunEnded end = host::RunFirmware(ReturningMain);
    EXPECT_EQ(end.why, RunEnded::Why::StopTime);
    EXPECT_EQ(end.frame, 3u * 48u);
}
}  // namespace
