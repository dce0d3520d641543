// The board in real time inside the browser's audio worklet.
//
// The firmware's main never returns, and a worklet must return from every process()
// call, so the firmware's thread is suspended with Asyncify: each output block of the
// codec goes into a FIFO, and once the FIFO holds what the browser's render quantum
// asks for, the sink yields to the browser. The whole stack (the firmware's loop, its
// wait, the simulated clock) is unwound and, on the next process() call, rewound to
// continue exactly where it stopped. The firmware keeps its own loop and waits
// unchanged, the simulated time advances one block at a time as on the desktop, and the
// browser's audio thread does all the work synchronously: no second thread, no
// message round trip on the audio path, so nothing can arrive late and click.
#include <emscripten.h>

#include <optional>
#include <string>

#include "cli/sim_error.h"
#include "host/audio.h"
#include "host/clock.h"
#include "host/world.h"
#include "scratch.h"
#include "stereo_fifo.h"
#include "world/builtin_signal.h"

int firmware_main();

// Provided by the worklet's JavaScript: unwinds the stack until the browser wakes the
// board again (an Asyncify import).
extern "C" void hux_yield_to_browser();

namespace
{
// A render quantum is 128 frames; a quantum plus one codec block fits comfortably.
constexpr size_t kQuantumFrames = 128;
constexpr size_t kFifoFrames    = 1024;

web::StereoFifo<kFifoFrames> input_fifo;
web::StereoFifo<kFifoFrames> output_fifo;
float                        quantum[2 * kQuantumFrames];
size_t                       wanted_frames = kQuantumFrames;
bool                         run_ended     = false;
int                          end_reason    = 0;
// The codec's input: a built-in signal from the frame it was chosen at, or (none)
// what the page sends, the microphone or a file.
std::optional<huxsim::BuiltinSignal> signal      = huxsim::BuiltinSignal();
uint64_t                          signal_from = 0;

void FillInput(float* in, size_t frames, uint64_t first_frame)
{
    // The page's input keeps flowing either way, so switching back finds it current.
    input_fifo.Pop(in, frames);
    if(!signal)
        return;
    const uint64_t frame = first_frame - signal_from;
    for(size_t k = 0; k < 2 * frames; ++k)
        in[k] = signal->Sample(frame + k / 2, k % 2);
}
}  // namespace

// The input from now on: a built-in signal as `huxsim render --signal` names it (in the
// scratch buffer), or the page's own input when the text is "external". Returns an
// empty string, or what is wrong with the description.
extern "C" EMSCRIPTEN_KEEPALIVE const char* hux_input()
{
    const std::string description(reinterpret_cast<const char*>(web::Scratch().data()));
    if(description == "external")
    {
        signal.reset();
        return web::AnswerText("");
    }
    try
    {
        signal      = huxsim::BuiltinSignal::Parse(description);
        signal_from = host::Clock::Frames();
    }
    catch(const huxsim::SimError& error)
    {
        return web::AnswerText(error.what());
    }
    return web::AnswerText("");
}

// The exchange buffer of one render quantum, interleaved stereo.
extern "C" EMSCRIPTEN_KEEPALIVE float* hux_quantum()
{
    return quantum;
}

// The input quantum (in hux_quantum) goes to the codec's input.
extern "C" EMSCRIPTEN_KEEPALIVE void hux_quantum_in(uint32_t frames)
{
    input_fifo.Push(quantum, frames);
}

// The board runs until the output holds `frames` frames (the caller then resumes it).
extern "C" EMSCRIPTEN_KEEPALIVE void hux_want(uint32_t frames)
{
    wanted_frames = frames;
}

extern "C" EMSCRIPTEN_KEEPALIVE uint32_t hux_output_frames()
{
    return static_cast<uint32_t>(output_fifo.Frames());
}

// The next output quantum into hux_quantum.
extern "C" EMSCRIPTEN_KEEPALIVE void hux_quantum_out(uint32_t frames)
{
    output_fifo.Pop(quantum, frames);
}

extern "C" EMSCRIPTEN_KEEPALIVE int hux_run_ended()
{
    return run_ended ? 1 : 0;
}

// How the run ended: 0 the stop time, 1 a reset, 2 a reset into the bootloader.
extern "C" EMSCRIPTEN_KEEPALIVE int hux_end_reason()
{
    return end_reason;
}

// Powers the board on. Returns when the firmware first yields (or, should it reset
// before that, when the run has ended).
extern "C" EMSCRIPTEN_KEEPALIVE void hux_live_boot()
{
    // One block of silence ahead of the input keeps the codec's input from running dry
    // while a quantum is split into blocks: 1 ms of latency.
    const float silence[2 * host::kBlockFrames] = {};
    input_fifo.Push(silence, host::kBlockFrames);

    host::Audio::Get().SetSource(FillInput);
    host::Audio::Get().SetSink([](const float* out, size_t frames, uint64_t) {
        output_fifo.Push(out, frames);
        if(output_fifo.Frames() >= wanted_frames)
            hux_yield_to_browser();
    });
    const host::RunEnded ended = host::RunFirmware(firmware_main);
    end_reason                 = static_cast<int>(ended.why);
    run_ended                  = true;
}
