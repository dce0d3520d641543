// A render of the board as fast as it goes, with the inputs `huxsim render` takes, for
// comparing the browser's build with the desktop's sample by sample. It runs on a fresh
// instance of the module (a power-on), never on the one that plays live.
//
// The inputs arrive as the options of a render, in JSON:
//   {"seconds": 3, "script": "Right\nDown\n", "patch": "{...}", "sets": ["oscOn=true"],
//    "demoMidi": true, "midiStart": 8.5, "controls": ["C0=0.5", "P1=1.2V"],
//    "signal": "sine:220:0.5"}
// or, instead of a built-in signal, the input audio (48 kHz interleaved stereo) handed
// over first. The
// press script and the patch go through the simulator's own readers (written to the
// module's in-memory file system first), so errors read as huxsim's do.
//
// The render keeps huxsim render's clock: it starts with the first audio block once the
// board is ready (audio started, and a patch loaded on the system page when there is
// one); the input audio, the MIDI and the length count from there, the presses and the
// display transcript from power-on.
#include <emscripten.h>

#include <algorithm>
#include <exception>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "formats/cv_outputs.h"
#include "formats/display_transcript.h"
#include "formats/smf_reader.h"
#include "host/audio.h"
#include "host/clock.h"
#include "host/display.h"
#include "host/world.h"
#include "patch/patch_request.h"
#include "scratch.h"
#include "world/builtin_signal.h"
#include "world/demo_phrase.h"
#include "world/world_setup.h"

int firmware_main();

namespace
{
// As huxsim render: a firmware that has not started its audio this long after it
// could has nothing to render.
constexpr double kStartDeadlineSeconds = 10.0;

std::vector<float> input_audio;   // interleaved stereo, from the render's start
std::vector<float> output_audio;  // interleaved stereo, from the render's start
std::string        transcript;
std::string        outputs_csv;  // the CV and gate outputs' changes, as --cv-out writes them
// The power-on frame of the render's first block, once it has run.
std::optional<uint64_t> render_start;

std::string WrittenFile(const std::string& name, const std::string& text)
{
    std::ofstream(name, std::ios::binary) << text;
    return name;
}

template <typename T>
T OptionOr(const nlohmann::json& options, const char* key, T otherwise)
{
    return options.contains(key) ? options[key].get<T>() : otherwise;
}

struct RenderInputs
{
    std::optional<huxsim::SettingsImage>  patch;
    huxsim::PressScript                   presses;
    std::vector<huxsim::ControlInput>     controls;
    std::vector<huxsim::TimedMidiMessage> midi;
    double                                midi_start = 0.0;
    huxsim::BuiltinSignal                    signal;
    uint64_t                              ready_frame   = 0;
    uint64_t                              length_frames = 0;
};

RenderInputs LoadInputs(const nlohmann::json& options)
{
    RenderInputs         inputs;
    huxsim::PatchRequest request;
    if(options.contains("patch"))
        request.path = WrittenFile("patch.json", options["patch"].get<std::string>());
    request.sets = OptionOr(options, "sets", std::vector<std::string>{});
    std::ostringstream notes;
    inputs.patch   = huxsim::LoadRequestedPatch(request, notes);
    inputs.presses = huxsim::LoadPresses(
        inputs.patch.has_value(),
        options.contains("script") ? WrittenFile("script.press", options["script"].get<std::string>()) : "");
    inputs.controls = huxsim::LoadControls(OptionOr(options, "controls", std::vector<std::string>{}), {});
    if(OptionOr(options, "demoMidi", false))
        inputs.midi = huxsim::ReadStandardMidiFile(huxsim::DemoPhraseFile());
    inputs.midi_start    = OptionOr(options, "midiStart", 0.0);
    inputs.signal        = huxsim::BuiltinSignal::Parse(OptionOr(options, "signal", std::string("silence")));
    inputs.ready_frame   = inputs.patch ? huxsim::FrameAt(huxsim::PatchLoadedSeconds()) : 0;
    inputs.length_frames = huxsim::FrameAt(options.at("seconds").get<double>());
    return inputs;
}

// The inputs that run on the render's clock, from its first block on.
void StartInputs(const RenderInputs& inputs, uint64_t start)
{
    host::World::Get().StopAtFrame(start + inputs.length_frames);
    huxsim::MidiLine line;
    for(const huxsim::TimedMidiMessage& message : inputs.midi)
        line.Send(static_cast<double>(start) / host::kSampleRate + inputs.midi_start + message.seconds,
                  message.bytes);
    huxsim::SetControls(inputs.controls, start);
}

void Render(const nlohmann::json& options)
{
    const RenderInputs inputs = LoadInputs(options);
    huxsim::SetUpFlash(true, "", inputs.patch);
    host::World::Get().StopAtFrame(inputs.ready_frame + huxsim::FrameAt(kStartDeadlineSeconds));
    output_audio.assign(2 * inputs.length_frames, 0.0f);

    render_start.reset();
    host::Audio::Get().SetSource([&inputs](float* in, size_t frames, uint64_t first_frame) {
        if(!render_start && first_frame >= inputs.ready_frame)
        {
            render_start = first_frame;
            StartInputs(inputs, first_frame);
        }
        if(!render_start)
            return;
        const uint64_t frame = first_frame - *render_start;
        for(size_t k = 0; k < 2 * frames; ++k)
        {
            const size_t at = 2 * frame + k;
            in[k]           = input_audio.empty() ? inputs.signal.Sample(frame + k / 2, k % 2)
                                                  : (at < input_audio.size() ? input_audio[at] : 0.0f);
        }
    });
    host::Audio::Get().SetSink([](const float* out, size_t frames, uint64_t first_frame) {
        if(!render_start)
            return;
        const size_t from = 2 * (first_frame - *render_start);
        const size_t to   = std::min(output_audio.size(), from + 2 * frames);
        if(from < to)
            std::copy(out, out + (to - from), output_audio.begin() + from);
    });
    // Constant levels hold from power-on; curves hold their first level until the
    // render starts.
    huxsim::SetControls(inputs.controls, inputs.ready_frame);
    huxsim::SchedulePresses(inputs.presses);

    const host::RunEnded ended = host::RunFirmware(firmware_main);
    if(!render_start)
        throw std::runtime_error("the firmware did not start its audio, so there is nothing to render");
    // A reset ends the output early: the rest is silence, as in a desktop render.
    const uint64_t start = *render_start;
    const uint64_t ran   = ended.frame > start ? std::min(ended.frame - start, inputs.length_frames) : 0;
    std::fill(output_audio.begin() + 2 * ran, output_audio.end(), 0.0f);
    transcript  = huxsim::DisplayTranscript(host::Display::Get().History());
    outputs_csv = huxsim::OutputsCsv(huxsim::ChangesFrom(huxsim::CollectOutputChanges(), start));
}
}  // namespace

// The input audio for the next render: the scratch buffer's bytes as float frames.
extern "C" EMSCRIPTEN_KEEPALIVE void hux_render_take_input()
{
    const std::vector<uint8_t>& bytes = web::Scratch();
    input_audio.assign(reinterpret_cast<const float*>(bytes.data()),
                       reinterpret_cast<const float*>(bytes.data()) + bytes.size() / sizeof(float));
}

// Runs the render whose options are in the scratch buffer (NUL-terminated JSON).
// Returns an empty string, or what was wrong with the options.
extern "C" EMSCRIPTEN_KEEPALIVE const char* hux_render()
{
    try
    {
        Render(nlohmann::json::parse(reinterpret_cast<const char*>(web::Scratch().data())));
    }
    catch(const std::exception& error)
    {
        return web::AnswerText(error.what());
    }
    return web::AnswerText("");
}

extern "C" EMSCRIPTEN_KEEPALIVE const float* hux_render_output()
{
    return output_audio.data();
}

extern "C" EMSCRIPTEN_KEEPALIVE uint32_t hux_render_output_frames()
{
    return static_cast<uint32_t>(output_audio.size() / 2);
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* hux_render_transcript()
{
    return web::AnswerText(transcript);
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* hux_render_outputs_csv()
{
    return web::AnswerText(outputs_csv);
}
