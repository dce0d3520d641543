// The render: inputs into the world, the firmware run, the outputs out of it.
#include "render/render_job.h"

#include <algorithm>
#include <chrono>
#include <iostream>
#include <memory>

#include "world/audio_input.h"
#include "world/control_inputs.h"
#include "formats/cv_outputs.h"
#include "world/demo_phrase.h"
#include "formats/display_transcript.h"
#include "formats/file_io.h"
#include "host/audio.h"
#include "host/clock.h"
#include "host/display.h"
#include "host/qspi_flash.h"
#include "host/world.h"
#include "patch/patch_files.h"
#include "picture/render_picture.h"
#include "formats/press_script.h"
#include "cli/progress_bar.h"
#include "render/render_summary.h"
#include "cli/sim_error.h"
#include "formats/smf_reader.h"
#include "world/world_setup.h"

namespace huxsim
{
namespace
{
constexpr double kDefaultStopSeconds   = 10.0;
constexpr double kProgressEverySeconds = 0.05;

struct RenderInputs
{
    AudioInput                    audio;
    std::vector<TimedMidiMessage> midi;
    std::vector<ControlInput>     controls;
    PressScript                   presses;
    std::optional<SettingsImage>  patch;
    double                        stop_seconds = kDefaultStopSeconds;
};

std::vector<TimedMidiMessage> LoadMidi(const RenderOptions& options)
{
    if(options.demo_midi)
        return ReadStandardMidiFile(DemoPhraseFile());
    if(options.midi_path.empty())
        return {};
    try
    {
        return ReadStandardMidiFile(ReadFileBytes(options.midi_path));
    }
    catch(const SmfError& error)
    {
        throw SimError(options.midi_path + ": " + error.what());
    }
}

RenderInputs LoadInputs(const RenderOptions& options)
{
    RenderInputs inputs;
    inputs.audio    = AudioInput::FromFileOrSignal(options.input_path, options.signal, std::cerr);
    inputs.midi     = LoadMidi(options);
    inputs.controls = LoadControls(options.controls, options.control_curves);
    inputs.presses  = LoadPresses(!options.patch_path.empty(), options.script_path);
    if(!options.patch_path.empty())
        inputs.patch = LoadPatchFile(options.patch_path);

    const std::optional<uint64_t> input_frames = inputs.audio.LengthFrames();
    if(options.stop_at_seconds)
        inputs.stop_seconds = *options.stop_at_seconds;
    else if(input_frames && *input_frames > 0)
        inputs.stop_seconds = static_cast<double>(*input_frames) / host::kSampleRate;
    return inputs;
}

void NoteWhatLiesBeyondTheEnd(const RenderInputs& inputs, const RenderOptions& options)
{
    // Only presses matter here: a script that ends in a wait has done all it will.
    if(!inputs.presses.presses.empty() && inputs.presses.presses.back().until_seconds > inputs.stop_seconds)
        std::cerr << "note: the press script presses buttons until "
                  << inputs.presses.presses.back().until_seconds << " s, past the end of the render at "
                  << inputs.stop_seconds << " s (--stop-at)\n";
    if(!inputs.midi.empty() && options.midi_start_seconds + inputs.midi.back().seconds >= inputs.stop_seconds)
        std::cerr << "note: the MIDI input runs to "
                  << options.midi_start_seconds + inputs.midi.back().seconds
                  << " s, past the end of the render at " << inputs.stop_seconds << " s (--stop-at)\n";
}

void SendMidi(const std::vector<TimedMidiMessage>& midi, double start_seconds)
{
    MidiLine line;
    for(const TimedMidiMessage& message : midi)
        line.Send(start_seconds + message.seconds, message.bytes);
}

void ScheduleProgress(ProgressBar& bar, double at_seconds)
{
    host::World::Get().At(FrameAt(at_seconds), [&bar, at_seconds] {
        bar.Update(at_seconds);
        ScheduleProgress(bar, at_seconds + kProgressEverySeconds);
    });
}

// The stereo output: blocks as the codec sends them, silence where the interrupt
// did not run (before audio starts), measured on the way. The clock stops at a block
// boundary; the file ends at the stop time itself and starts at --output-from.
class AudioOutput
{
  public:
    AudioOutput(const RenderOptions& options, uint64_t end_frame, RenderPicture* picture)
        : wav_(options.output_path, 2, options.output_format),
          picture_(picture),
          start_frame_(std::min(FrameAt(options.output_from_seconds), end_frame)),
          end_frame_(end_frame),
          written_(start_frame_)
    {}

    void Block(const float* interleaved, size_t frames, uint64_t first_frame)
    {
        SilenceUntil(first_frame);
        const uint64_t from = std::max(first_frame, start_frame_);
        const uint64_t to   = std::min(first_frame + frames, end_frame_);
        if(from >= to)
            return;
        const float* kept = interleaved + 2 * (from - first_frame);
        wav_.Write(kept, to - from);
        meter_.Add(kept, to - from);
        if(picture_)
            picture_->Add(kept, to - from, from);
        written_ = to;
    }

    void SilenceUntil(uint64_t frame)
    {
        static const std::vector<float> kSilence(2 * 4800, 0.0f);
        frame = std::min(frame, end_frame_);
        while(written_ < frame)
        {
            const uint64_t count = std::min<uint64_t>(frame - written_, kSilence.size() / 2);
            wav_.Write(kSilence.data(), count);
            written_ += count;
        }
    }

    WavWriter&         Wav() { return wav_; }
    const OutputMeter& Meter() const { return meter_; }

  private:
    WavWriter      wav_;
    RenderPicture* picture_;
    OutputMeter    meter_;
    uint64_t    start_frame_;
    uint64_t    end_frame_;
    uint64_t    written_;
};

bool EndsWith(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

void SetUpWorld(const RenderOptions& options, const RenderInputs& inputs, AudioOutput& output)
{
    SetUpFlash(options.image == FirmwareImage::BenchTest || options.fresh_flash, options.flash_path,
               inputs.patch);
    host::World::Get().StopAtSeconds(inputs.stop_seconds);
    host::Audio::Get().SetSource([&inputs](float* in, size_t frames, uint64_t first_frame) {
        inputs.audio.Fill(in, frames, first_frame);
    });
    host::Audio::Get().SetSink([&output](const float* out, size_t frames, uint64_t first_frame) {
        output.Block(out, frames, first_frame);
    });
    SendMidi(inputs.midi, options.midi_start_seconds);
    SetControls(inputs.controls);
    SchedulePresses(inputs.presses);
}

// The outputs besides the audio, made from what the board recorded during the run
// and kept in pending files until every output is complete.
class RecordedOutputs
{
  public:
    void Write(const RenderOptions& options, uint64_t end_frame)
    {
        if(!options.cv_out_path.empty())
            WriteCvOutputs(options.cv_out_path, end_frame);
        transcript_ = DisplayTranscript(host::Display::Get().History());
        if(!options.transcript_path.empty() && options.transcript_path != "-")
            Pending(options.transcript_path).Write(transcript_);
        if(!options.flash_out_path.empty())
        {
            const std::vector<uint8_t> slot = host::QspiFlash::Get().Read(0, kRecordSize);
            Pending(options.flash_out_path).Write(std::string(slot.begin(), slot.end()));
        }
    }

    void Commit()
    {
        if(cv_wav_)
            cv_wav_->Commit();
        for(const std::unique_ptr<PendingFile>& file : files_)
            file->Commit();
    }

    const std::string& Transcript() const { return transcript_; }

  private:
    void WriteCvOutputs(const std::string& path, uint64_t end_frame)
    {
        const std::vector<OutputChange> changes = CollectOutputChanges();
        if(EndsWith(path, ".csv"))
            return Pending(path).Write(OutputsCsv(changes));
        cv_wav_ = std::make_unique<WavWriter>(path, kOutputChannels, SampleFormat::Float32);
        WriteOutputsWav(*cv_wav_, changes, end_frame);
    }

    PendingFile& Pending(const std::string& path)
    {
        files_.push_back(std::make_unique<PendingFile>(path));
        return *files_.back();
    }

    std::vector<std::unique_ptr<PendingFile>> files_;
    std::unique_ptr<WavWriter>                cv_wav_;
    std::string                               transcript_;
};

void PrintSummary(const OutputMeter& meter, uint64_t end_frame, double wall_seconds, host::RunEnded::Why why)
{
    const host::Audio& audio  = host::Audio::Get();
    const uint64_t     blocks = audio.Blocks();
    const RunFigures   figures{static_cast<double>(end_frame) / host::kSampleRate,
                             wall_seconds,
                             blocks,
                             blocks ? audio.TotalBlockSeconds() / blocks : 0.0,
                             audio.WorstBlockSeconds(),
                             why};
    std::cerr << RenderSummary(meter, figures);
}
}  // namespace

int RunRender(const RenderOptions& options, int (*firmware_main)())
{
    const RenderInputs inputs = LoadInputs(options);
    NoteWhatLiesBeyondTheEnd(inputs, options);
    std::unique_ptr<RenderPicture> picture;
    if(!options.picture_path.empty())
        picture = std::make_unique<RenderPicture>(options.picture_path, FrameAt(options.output_from_seconds),
                                                  FrameAt(inputs.stop_seconds));
    AudioOutput output(options, FrameAt(inputs.stop_seconds), picture.get());
    SetUpWorld(options, inputs, output);

    const auto  started = std::chrono::steady_clock::now();
    ProgressBar progress(inputs.stop_seconds);
    if(!options.quiet && ProgressWanted(inputs.stop_seconds))
        ScheduleProgress(progress, 0.0);
    const host::RunEnded                ended = host::RunFirmware(firmware_main);
    const std::chrono::duration<double> wall  = std::chrono::steady_clock::now() - started;
    progress.Finish();

    // A reset ends the run early; the stop time ends it at the next block boundary.
    const uint64_t end_frame = std::min(ended.frame, FrameAt(inputs.stop_seconds));
    output.SilenceUntil(end_frame);
    RecordedOutputs recorded;
    recorded.Write(options, end_frame);
    if(picture)
        picture->Draw(CollectOutputChanges(), host::Display::Get().History(), end_frame);
    output.Wav().Commit();
    recorded.Commit();
    if(picture)
        picture->Commit();

    if(options.transcript_path == "-")
        std::cout << recorded.Transcript() << std::flush;
    if(!options.quiet)
        PrintSummary(output.Meter(), end_frame, wall.count(), ended.why);
    return 0;
}
}  // namespace huxsim
