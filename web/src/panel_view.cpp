// What the page shows of the board: the display as a person sees it, the CV outputs'
// voltages and the gate outputs' levels.
#include <emscripten.h>

#include <string>

#include "daisy_seed_board.h"
#include "formats/display_transcript.h"
#include "host/dac.h"
#include "host/display.h"
#include "host/gpio.h"
#include "scratch.h"

namespace
{
// Header pins of the gate outputs.
constexpr uint8_t kGateSeedPins[2] = {24, 25};
}  // namespace

// Both rows (16 characters each, as the transcript shows them) and the cursor, as one
// line of text: "ROW0\nROW1\nrow col on blink".
extern "C" EMSCRIPTEN_KEEPALIVE const char* hux_display()
{
    const host::Display& display = host::Display::Get();
    return web::AnswerText(huxsim::VisibleRow(display.Row(0)) + "\n" + huxsim::VisibleRow(display.Row(1))
                           + "\n" + std::to_string(display.CursorRow()) + " "
                           + std::to_string(display.CursorCol()) + " " + (display.CursorOn() ? "1" : "0")
                           + " " + (display.CursorBlink() ? "1" : "0"));
}

// Every picture since power-on, as huxsim's display transcript writes them.
extern "C" EMSCRIPTEN_KEEPALIVE const char* hux_display_transcript()
{
    return web::AnswerText(huxsim::DisplayTranscript(host::Display::Get().History()));
}

extern "C" EMSCRIPTEN_KEEPALIVE float hux_cv_volts(int channel)
{
    return host::Dac::Get().Volts(channel);
}

extern "C" EMSCRIPTEN_KEEPALIVE int hux_gate(int k)
{
    if(k < 0 || k > 1)
        return 0;
    const daisy::Pin pin = daisy::DaisySeed::GetPin(kGateSeedPins[k]);
    return host::Gpio::Get().OutputLevel(pin.port, pin.pin);
}
