// The world around the board: timed events, the button ladder, the control inputs and
// their curves, the upload button and MIDI bytes at their times.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "daisy_seed.h"
#include "host/adc.h"
#include "host/clock.h"
#include "host/midi_uart.h"
#include "host/world.h"

namespace
{
using host::PanelButton;
using host::World;

// The firmware's channel list: the ladder, then "C0" ... "P1".
constexpr uint8_t kAdcSeedPins[] = {17, 18, 19, 20, 21, 15, 16};
constexpr size_t  kAdcChannels   = sizeof kAdcSeedPins;

// The front panel's decoding of a ladder reading, as the firmware does it: the reading
// in whole percent of full scale (0-99, as readings stay below 1) falls in a band.
struct LadderBand
{
    PanelButton button;
    int         last_percent;
};
constexpr LadderBand kLadderBands[] = {{PanelButton::Right, 8},   {PanelButton::Up, 19},
                                       {PanelButton::Down, 29},   {PanelButton::Left, 49},
                                       {PanelButton::Select, 69}, {PanelButton::None, 99}};

PanelButton Decode(float reading)
{
    const int percent = static_cast<int>(reading * 100);
    for(const LadderBand& band : kLadderBands)
        if(percent <= band.last_percent)
            return band.button;
    return PanelButton::None;
}

std::string ButtonName(PanelButton button)
{
    switch(button)
    {
        case PanelButton::Up: return "Up";
        case PanelButton::Down: return "Down";
        case PanelButton::Left: return "Left";
        case PanelButton::Right: return "Right";
        case PanelButton::Select: return "Select";
        case PanelButton::None: break;
    }
    return "None";
}

class WorldInputs : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        for(size_t i = 0; i < kAdcChannels; ++i)
            config_[i].InitSingle(daisy::DaisySeed::GetPin(kAdcSeedPins[i]));
        adc_.Init(config_, kAdcChannels, daisy::AdcHandle::OVS_32);
        adc_.Start();
    }
    PanelButton Ladder() const { return Decode(adc_.GetFloat(0)); }

    daisy::AdcChannelConfig config_[kAdcChannels];
    daisy::AdcHandle        adc_;
    World&                  world_ = World::Get();
};

TEST(WorldEvents, RunInTimeOrderAndInSchedulingOrderAtTheSameFrame)
{
    static std::vector<std::string> ran;
    World&                          world = World::Get();
    world.At(96, [] { ran.push_back("b at 96"); });
    world.At(10, [] { ran.push_back("a at 10"); });
    world.At(96, [] { ran.push_back("c at 96"); });
    world.At(50, [&world] {
        ran.push_back("d at 50");
        world.At(0, [] { ran.push_back("e, already due"); });
    });
    daisy::System::Delay(2);
    EXPECT_EQ(ran, (std::vector<std::string>{"a at 10", "d at 50", "e, already due", "b at 96", "c at 96"}));
    EXPECT_EQ(world.NextEventFrame(), UINT64_MAX);
}

TEST(WorldStop, StopAtSecondsIsTheFrameOfThatTime)
{
    World::Get().StopAtSeconds(1.5);
    EXPECT_EQ(World::Get().StopFrame(), 72000u);
    EXPECT_FALSE(World::Get().StopReached(71999));
    EXPECT_TRUE(World::Get().StopReached(72000));
}

TEST_F(WorldInputs, TheLadderRestsAtNoButtonFromPowerOn)
{
    EXPECT_EQ(Ladder(), PanelButton::None);
}

class WorldLadder : public WorldInputs, public ::testing::WithParamInterface<PanelButton>
{};

TEST_P(WorldLadder, APressReadsAsItsButtonWhileHeldAndAsNoneAfter)
{
    world_.PressButton(GetParam(), 480, 960);
    daisy::System::Delay(9);
    EXPECT_EQ(Ladder(), PanelButton::None);
    daisy::System::Delay(1);
    EXPECT_EQ(Ladder(), GetParam());
    daisy::System::Delay(9);
    EXPECT_EQ(Ladder(), GetParam());
    daisy::System::Delay(1);
    EXPECT_EQ(Ladder(), PanelButton::None);
}

INSTANTIATE_TEST_SUITE_P(Buttons, WorldLadder,
                         ::testing::Values(PanelButton::Up, PanelButton::Down, PanelButton::Left,
                                           PanelButton::Right, PanelButton::Select),
                         [](const auto& info) { return ButtonName(info.param); });

TEST(WorldLadderLevels, SitInTheMiddleOfTheirBands)
{
    int first_percent = 0;
    for(const LadderBand& band : kLadderBands)
    {
        const float level = World::LadderLevel(band.button);
        const float low   = static_cast<float>(first_percent) / 100.f;
        const float high  = static_cast<float>(band.last_percent + 1) / 100.f;
        EXPECT_GT(level - low, 0.02f) << ButtonName(band.button);
        EXPECT_GT(high - level, 0.02f) << ButtonName(band.button);
        first_percent = band.last_percent + 1;
    }
}

TEST_F(WorldInputs, EachControlInputReachesItsAdcChannel)
{
    for(int k = 0; k < World::kControlInputs; ++k)
        world_.SetControlInput(k, 0.125f * static_cast<float>(k + 1));
    for(int k = 0; k < World::kControlInputs; ++k)
        EXPECT_FLOAT_EQ(adc_.GetFloat(static_cast<uint8_t>(k + 1)), 0.125f * (k + 1)) << k;
    EXPECT_EQ(Ladder(), PanelButton::None);
}

TEST_F(WorldInputs, AControlCurveMovesLinearlyBetweenItsPointsAndHoldsOutside)
{
    world_.SetControlCurve(2, {{4800, 0.75f}, {480, 0.25f}});
    EXPECT_FLOAT_EQ(adc_.GetFloat(3), 0.25f);
    daisy::System::Delay(10);
    EXPECT_FLOAT_EQ(adc_.GetFloat(3), 0.25f);
    daisy::System::Delay(45);
    EXPECT_FLOAT_EQ(adc_.GetFloat(3), 0.5f);
    daisy::System::Delay(100);
    EXPECT_FLOAT_EQ(adc_.GetFloat(3), 0.75f);

    world_.SetControlInput(2, 0.f);
    daisy::System::Delay(1);
    EXPECT_FLOAT_EQ(adc_.GetFloat(3), 0.f) << "a constant level replaces the curve";
}

TEST(WorldUploadButton, PullsItsPinLowWhileHeld)
{
    daisy::Switch upload;
    upload.Init(daisy::DaisySeed::GetPin(26), 10.f);
    World::Get().HoldUploadButton(true);
    for(int i = 0; i < 8; ++i)
        upload.Debounce();
    EXPECT_TRUE(upload.Pressed());
    World::Get().HoldUploadButton(false);
    upload.Debounce();
    EXPECT_FALSE(upload.Pressed());
}

TEST(WorldMidi, BytesArriveOneByteTimeApart)
{
    host::MidiUart& uart = host::MidiUart::Get();
    uart.Open(daisy::UartHandler::Config{});
    uart.RestartReception();
    World::Get().SendMidi(0, std::vector<uint8_t>(100, 0xf8));

    auto received = [&uart] {
        int     count = 0;
        uint8_t byte  = 0;
        while(uart.Read(&byte))
            ++count;
        return count;
    };
    // Byte k arrives at round(k x 15.36) frames: byte 96 at 1475, byte 97 at 1490.
    daisy::System::Delay(31);
    EXPECT_EQ(received(), 97);
    daisy::System::Delay(1);
    EXPECT_EQ(received(), 3);
}
}  // namespace
