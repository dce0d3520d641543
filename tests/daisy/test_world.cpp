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

// The front panel's decoding of a ladder reading, as the firmware does it.
PanelButton Decode(float reading)
{
    const int n = static_cast<int>(reading * 100);
    if(n <= 8)
        return PanelButton::Right;
    if(n <= 19)
        return PanelButton::Up;
    if(n <= 29)
        return PanelButton::Down;
    if(n <= 49)
        return PanelButton::Left;
    if(n <= 69)
        return PanelButton::Select;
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
    // Band edges of the decoding, as fractions of full scale.
    struct Band
    {
        PanelButton button;
        float       low, high;
    };
    const Band bands[] = {{PanelButton::Right, 0.f, 0.09f},    {PanelButton::Up, 0.09f, 0.20f},
                          {PanelButton::Down, 0.20f, 0.30f},   {PanelButton::Left, 0.30f, 0.50f},
                          {PanelButton::Select, 0.50f, 0.70f}, {PanelButton::None, 0.70f, 1.f}};
    for(const Band& band : bands)
    {
        const float level = World::LadderLevel(band.button);
        EXPECT_GT(level - band.low, 0.02f) << ButtonName(band.button);
        EXPECT_GT(band.high - level, 0.02f) << ButtonName(band.button);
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
