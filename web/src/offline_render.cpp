// A render of the board as fast as it goes, with the inputs `huxsim render` takes, for
// comparing the browser's build with the desktop's sample by sample. It runs on a fresh
// instance of the module (a power-on), never on the one that plays live.
//
// The inputs arrive as the options of a render, in JSON:
//   {"seconds": 3, "script": "Right\nDown\n", "patch": "{...}", "demoMidi": true,
//    "midiStart": 8.5, "controls": ["C0=0.5", "P1=1.2V"]}
// plus, optionally, the input audio (48 kHz interleaved stereo) handed over first. The
// press script and the patch go through the simulator's own readers (written to the
// module's in-memory file system first), so errors read as huxsim's do.
#include <emscripten.h>

#include <algorithm>
#include <exception>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "formats/display_transcript.h"
#include "formats/smf_reader.h"
#include "host/audio.h"
#include "host/clock.h"
#include "host/display.h"
#include "host/world.h"
#include "patch/patch_files.h"
#include "scratch.h"
#include "world/demo_phrase.h"
#include "world/world_setup.h"

int firmware_main();

namespace
{
std::vector<float> input_audio;   // interleaved stereo
std::vector<float> output_audio;  // interleaved stereo, silence before audio starts
std::string        transcript;

std::string WrittenFile(const std::string& name, const std::string& text)
{
    const std::string path = "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

void Render(const nlohmann::json& options)
{
    const double   seconds   = options.at("seconds").get<double>();
    const uint64_t end_frame = huxsim::FrameAt(seconds);

    std::optional<huxsim::SettingsImage> patch;
    if(options.contains("patch"))
        patch = huxsim::LoadPatchFile(WrittenFile("patch.json", options["patch"].get<std::string>()));
    const std::string script_path =
        options.contains("script") ? WrittenFile("script.press", options["script"].get<std::string>()) : "";
    const huxsim::PressScript presses = huxsim::LoadPresses(patch.has_value(), script_path);

    std::vector<std::string> controls;
    if(options.contains("controls"))
        controls = options["controls"].get<std::vector<std::string>>();

    huxsim::SetUpFlash(true, "", patch);
    host::World::Get().StopAtFrame(end_frame);
    output_audio.assign(2 * end_frame, 0.0f);
    host::Audio::Get().SetSource([](float* in, size_t frames, uint64_t first_frame) {
        for(size_t k = 0; k < 2 * frames; ++k)
        {
            const size_t at = 2 * first_frame + k;
            in[k]           = at < input_audio.size() ? input_audio[at] : 0.0f;
        }
    });
    host::Audio::Get().SetSink([](const float* out, size_t frames, uint64_t first_frame) {
        const size_t from = 2 * first_frame;
        const size_t to   = std::min(output_audio.size(), from + 2 * frames);
        if(from < to)
            std::copy(out, out + (to - from), output_audio.begin() + from);
    });
    if(options.value("demoMidi", false))
    {
        huxsim::MidiLine line;
        const double     start = options.value("midiStart", 0.0);
        for(const huxsim::TimedMidiMessage& message : huxsim::ReadStandardMidiFile(huxsim::DemoPhraseFile()))
            line.Send(start + message.seconds, message.bytes);
    }
    huxsim::SetControls(huxsim::LoadControls(controls, {}));
    huxsim::SchedulePresses(presses);

    const host::RunEnded ended = host::RunFirmware(firmware_main);
    // A reset ends the output early: the rest is silence, as in a desktop render.
    std::fill(output_audio.begin() + 2 * std::min(ended.frame, end_frame), output_audio.end(), 0.0f);
    transcript = huxsim::DisplayTranscript(host::Display::Get().History());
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
