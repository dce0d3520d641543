// The world: timed events, the front-panel ladder, the control inputs and the
// upload button, as voltages and levels on the board's pins.
#include "world.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "../daisy_seed_board.h"
#include "adc.h"
#include "clock.h"
#include "gpio.h"
#include "midi_uart.h"

namespace host
{
namespace
{
// Header pins of the board's inputs.
constexpr uint8_t kLadderSeedPin = 17;
constexpr uint8_t kUploadSeedPin = 26;
// Control inputs "C0", "C1", "G0", "G1", "P0", "P1" (ADC channels 1-6).
constexpr uint8_t kControlSeedPins[World::kControlInputs] = {18, 19, 20, 21, 15, 16};

float CurveAt(const std::vector<CurvePoint>& points, uint64_t frame)
{
    if(frame <= points.front().frame)
        return points.front().fraction;
    for(size_t i = 1; i < points.size(); ++i)
    {
        const CurvePoint& a = points[i - 1];
        const CurvePoint& b = points[i];
        if(frame < b.frame)
        {
            const double t = static_cast<double>(frame - a.frame) / (b.frame - a.frame);
            return static_cast<float>(a.fraction + t * (b.fraction - a.fraction));
        }
    }
    return points.back().fraction;
}

bool ValidControl(int k)
{
    return k >= 0 && k < World::kControlInputs;
}

daisy::Pin ControlPin(int k)
{
    return daisy::DaisySeed::GetPin(kControlSeedPins[k]);
}

// The ladder rests at "no button" from power-on, before the constructors of the
// program's own globals run (hence the priority).
struct WorldAtPowerOn
{
    WorldAtPowerOn() { World::Get(); }
};
const WorldAtPowerOn world_at_power_on __attribute__((init_priority(101)));
}  // namespace

World& World::Get()
{
    static World world;
    return world;
}

World::World()
{
    HoldButton(PanelButton::None);
}

void World::StopAtFrame(uint64_t frame)
{
    stop_frame_ = frame;
}

void World::StopAtSeconds(double seconds)
{
    stop_frame_ = static_cast<uint64_t>(std::llround(seconds * kSampleRate));
}

uint64_t World::StopFrame() const
{
    return stop_frame_;
}

bool World::HasStopTime() const
{
    return stop_frame_ != UINT64_MAX;
}

bool World::StopReached(uint64_t now_frame) const
{
    return now_frame >= stop_frame_;
}

void World::At(uint64_t frame, std::function<void()> action)
{
    // A multimap inserts equal keys after the ones already there: scheduling order.
    events_.emplace(frame, std::move(action));
}

void World::RunDue(uint64_t now_frame)
{
    // An action may schedule further events, so take one at a time from the front.
    while(!events_.empty() && events_.begin()->first <= now_frame)
    {
        std::function<void()> action = std::move(events_.begin()->second);
        events_.erase(events_.begin());
        action();
    }
    for(int k = 0; k < kControlInputs; ++k)
        if(!curves_[k].empty())
            Adc::Get().SetLevel(ControlPin(k), CurveAt(curves_[k], now_frame));
}

uint64_t World::NextEventFrame() const
{
    return events_.empty() ? UINT64_MAX : events_.begin()->first;
}

float World::LadderLevel(PanelButton button)
{
    // Mid-band voltages of the resistor ladder, so a reading lands well inside the
    // band the firmware's decoding gives that button.
    switch(button)
    {
        case PanelButton::Right: return 0.04f;
        case PanelButton::Up: return 0.14f;
        case PanelButton::Down: return 0.245f;
        case PanelButton::Left: return 0.395f;
        case PanelButton::Select: return 0.595f;
        case PanelButton::None: break;
    }
    return 0.85f;
}

void World::HoldButton(PanelButton button)
{
    Adc::Get().SetLevel(daisy::DaisySeed::GetPin(kLadderSeedPin), LadderLevel(button));
}

void World::PressButton(PanelButton button, uint64_t from_frame, uint64_t until_frame)
{
    At(from_frame, [this, button] { HoldButton(button); });
    At(until_frame, [this] { HoldButton(PanelButton::None); });
}

void World::SetControlInput(int k, float fraction)
{
    if(!ValidControl(k))
        return;
    curves_[k].clear();
    Adc::Get().SetLevel(ControlPin(k), fraction);
}

void World::SetControlCurve(int k, std::vector<CurvePoint> points)
{
    if(!ValidControl(k) || points.empty())
        return;
    std::stable_sort(points.begin(), points.end(),
                     [](const CurvePoint& a, const CurvePoint& b) { return a.frame < b.frame; });
    curves_[k] = std::move(points);
    Adc::Get().SetLevel(ControlPin(k), CurveAt(curves_[k], Clock::Frames()));
}

void World::HoldUploadButton(bool pressed)
{
    const daisy::Pin pin = daisy::DaisySeed::GetPin(kUploadSeedPin);
    if(pressed)
        Gpio::Get().HoldInput(pin.port, pin.pin, 0);
    else
        Gpio::Get().ReleaseInput(pin.port, pin.pin);
}

void World::SendMidi(uint64_t frame, const std::vector<uint8_t>& bytes)
{
    const double byte_frames = MidiUart::kByteSeconds * kSampleRate;
    for(size_t k = 0; k < bytes.size(); ++k)
    {
        const uint64_t at   = frame + static_cast<uint64_t>(std::llround(k * byte_frames));
        const uint8_t  byte = bytes[k];
        At(at, [byte] { MidiUart::Get().Arrive(byte); });
    }
}
}  // namespace host
