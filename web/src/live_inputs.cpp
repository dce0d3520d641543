// What the page does to the running board: the panel buttons, the upload button, the
// six control inputs and MIDI bytes. Each takes effect at the next block boundary of
// simulated time, as a live input does in huxsim play.
#include <emscripten.h>

#include <vector>

#include "host/clock.h"
#include "host/world.h"
#include "panel_hand.h"
#include "world/world_setup.h"

namespace
{
web::PanelHand   hand;
huxsim::MidiLine midi_line;

// The page's numbering of the buttons: 1 Up, 2 Down, 3 Left, 4 Right, 5 Select.
host::PanelButton ButtonOf(int number)
{
    switch(number)
    {
        case 1: return host::PanelButton::Up;
        case 2: return host::PanelButton::Down;
        case 3: return host::PanelButton::Left;
        case 4: return host::PanelButton::Right;
        case 5: return host::PanelButton::Select;
        default: break;
    }
    return host::PanelButton::None;
}
}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void hux_button_down(int button)
{
    hand.Down(ButtonOf(button), host::Clock::Frames());
}

extern "C" EMSCRIPTEN_KEEPALIVE void hux_button_up(int button)
{
    hand.Up(ButtonOf(button), host::Clock::Frames());
}

extern "C" EMSCRIPTEN_KEEPALIVE void hux_upload_button(int pressed)
{
    host::World::Get().HoldUploadButton(pressed != 0);
}

// Control input k (0-5: C0 C1 G0 G1 P0 P1) at a fraction of full scale.
extern "C" EMSCRIPTEN_KEEPALIVE void hux_control(int k, float fraction)
{
    host::World::Get().SetControlInput(k, fraction);
}

// One MIDI message (up to three bytes), sent down the line as soon as it is free.
extern "C" EMSCRIPTEN_KEEPALIVE void hux_midi(int length, int b0, int b1, int b2)
{
    const int            bytes[3] = {b0, b1, b2};
    std::vector<uint8_t> message;
    for(int k = 0; k < length && k < 3; ++k)
        message.push_back(static_cast<uint8_t>(bytes[k]));
    if(!message.empty())
        midi_line.Send(host::Clock::Seconds(), message);
}

extern "C" EMSCRIPTEN_KEEPALIVE double hux_seconds()
{
    return host::Clock::Seconds();
}

// Before power-on: the presses that load the saved settings on the system page, from
// the time the panel is read on, as huxsim does for a patch.
extern "C" EMSCRIPTEN_KEEPALIVE void hux_live_load_saved()
{
    // The world takes the presses one after the other from this list: it stays.
    static const huxsim::PressScript load_presses = huxsim::LoadPresses(true, "");
    huxsim::SchedulePresses(load_presses);
}
