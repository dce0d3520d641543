// The render: inputs into the world, the firmware run, the outputs out of it.
#include "render/render_job.h"

#include <stdio.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <memory>
#include <optional>

#include "cli/interruption.h"
#include "cli/progress_bar.h"
#include "cli/sim_error.h"
#include "formats/cv_outputs.h"
#include "formats/display_transcript.h"
#include "formats/file_io.h"
#include "formats/press_script.h"
#include "formats/smf_reader.h"
#include "host/audio.h"
#include "host/clock.h"
#include "host/display.h"
#include "host/qspi_flash.h"
#include "host/world.h"
#include "m7/m7_options.h"
#include "patch/flash_slots.h"
#include "patch/patch_files.h"
#include "picture/render_picture.h"
#include "render/render_summary.h"
#include "world/audio_input.h"
#include "world/control_inputs.h"
#include "world/demo_phrase.h"
#include "world/world_setup.h"

namespace huxsim
{
namespace
{
// A render with no input that has a length (a built-in signal, no MIDI).
constexpr double kLengthWithoutInputsSeconds = 10.0;
// The firmware starts its audio 0.1 s after power-on; one that has not started it
// this long after the render could begin never will.
constexpr double kStartDeadlineSeconds = 10.0;
constexpr double kProgressEverySeconds = 0.05;

struct RenderInputs
{
    AudioInput                    audio;
    std::vector<TimedMidiMessage> midi;
    std::vector<ControlInput>     controls;
    PressScript                   presses;
    std::optional<SettingsImage>  patch;
    double                        length_seconds = kLengthWithoutInputsSeconds;
    // The render starts with the first audio block from here on (frames since power-on).
    uint64_t ready_frame = 0;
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

// --stop-at, or as long as the longest input that has a length, and the tail.
double RenderLength(const RenderInputs& inputs, const RenderOptions& options)
{
    if(options.stop_at_seconds)
        return *options.stop_at_seconds;
    std::optional<double> longest;
    if(const std::optional<uint64_t> frames = inputs.audio.LengthFrames())
        longest = static_cast<double>(*frames) / host::kSampleRate;
    if(!inputs.midi.empty())
        longest = std::max(longest.value_or(0.0), options.midi_start_seconds + inputs.midi.back().seconds);
    return longest ? *longest + options.tail_seconds : kLengthWithoutInputsSeconds;
}

// Standard output takes one file.
void CheckStandardOutput(const RenderOptions& options)
{
    std::vector<std::string>                         takers;
    const std::pair<const char*, const std::string*> kOutputs[] = {{"-o", &options.output_path},
                                                                   {"--cv-out", &options.cv_out_path},
                                                                   {"--transcript", &options.transcript_path},
                                                                   {"--flash-out", &options.flash_out_path}};
    for(const auto& [flag, path] : kOutputs)
        if(*path == kStandardStream)
            takers.push_back(flag);
    if(takers.size() > 1)
        throw SimError(takers[0] + " - and " + takers[1] + " - cannot both write to standard output");
}

RenderInputs LoadInputs(const RenderOptions& options)
{
    CheckStandardOutput(options);
    RenderInputs inputs;
    inputs.audio    = AudioInput::FromFileOrSignal(options.input_path, options.signal, std::cerr);
    inputs.midi     = LoadMidi(options);
    inputs.controls = LoadControls(options.controls, options.control_curves);
    inputs.patch    = LoadRequestedPatch(options.patch, std::cerr);
    inputs.presses  = LoadPresses(inputs.patch.has_value(), options.script_path);
    if(inputs.patch)
        inputs.ready_frame = FrameAt(PatchLoadedSeconds());
    inputs.length_seconds = RenderLength(inputs, options);
    if(options.output_from_seconds >= inputs.length_seconds)
    {
        char text[160];
        snprintf(text, sizeof text, "--output-from %g: at or past the end of the render (%g s long)",
                 options.output_from_seconds, inputs.length_seconds);
        throw SimError(text);
    }
    return inputs;
}

// Where the render's own time stands on the board's clock: it starts with the first
// audio block at or after the ready frame and lasts `length` frames. Before that the
// input is silent and the output is not kept.
class RenderClock
{
  public:
    RenderClock(uint64_t ready_frame, uint64_t length_frames)
        : ready_frame_(ready_frame), length_frames_(length_frames)
    {}

    // True for the block that starts the render.
    bool Begins(uint64_t block_frame)
    {
        if(start_frame_ || block_frame < ready_frame_)
            return false;
        start_frame_ = block_frame;
        return true;
    }

    bool     Started() const { return start_frame_.has_value(); }
    uint64_t StartFrame() const { return *start_frame_; }
    uint64_t LengthFrames() const { return length_frames_; }
    // Frames of the render that ran by power-on frame `frame`.
    uint64_t FramesBy(uint64_t frame) const
    {
        return Started() && frame > *start_frame_ ? std::min(frame - *start_frame_, length_frames_) : 0;
    }

  private:
    uint64_t                ready_frame_;
    uint64_t                length_frames_;
    std::optional<uint64_t> start_frame_;
};

void NoteWhatLiesBeyondTheEnd(const RenderInputs& inputs, const RenderOptions& options)
{
    if(!inputs.midi.empty()
       && options.midi_start_seconds + inputs.midi.back().seconds >= inputs.length_seconds)
        std::cerr << "note: the MIDI input runs to "
                  << options.midi_start_seconds + inputs.midi.back().seconds
                  << " s, past the end of the render at " << inputs.length_seconds << " s (--stop-at)\n";
}

// Only presses matter here: a script that ends in a wait has done all it will. The
// presses count from power-on, so this can be told once the render has started.
void NotePressesBeyondTheEnd(const PressScript& presses, const RenderClock& clock)
{
    if(presses.presses.empty() || !clock.Started())
        return;
    const double end_seconds =
        static_cast<double>(clock.StartFrame() + clock.LengthFrames()) / host::kSampleRate;
    const auto beyond =
        std::count_if(presses.presses.begin(), presses.presses.end(),
                      [&](const ScriptPress& press) { return press.from_seconds >= end_seconds; });
    if(presses.presses.back().until_seconds > end_seconds)
        std::cerr << "note: the press script presses buttons until " << presses.presses.back().until_seconds
                  << " s after power-on, past the end of the render at " << end_seconds
                  << " s after power-on; " << beyond << " of its presses came too late\n";
}

void SendMidi(const std::vector<TimedMidiMessage>& midi, double start_seconds)
{
    MidiLine line;
    for(const TimedMidiMessage& message : midi)
        line.Send(start_seconds + message.seconds, message.bytes);
}

void ScheduleProgress(ProgressBar& bar, uint64_t start_frame, double at_seconds)
{
    host::World::Get().At(start_frame + FrameAt(at_seconds), [&bar, start_frame, at_seconds] {
        bar.Update(at_seconds);
        ScheduleProgress(bar, start_frame, at_seconds + kProgressEverySeconds);
    });
}

// The stereo output, in frames of the render's own clock: blocks as the codec sends
// them, measured on the way. The clock stops at a block boundary; the file ends at
// the render's length and starts at --output-from.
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
        times_.Add(host::Audio::Get().LastBlockSeconds());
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
    const BlockTimes&  Times() const { return times_; }

  private:
    WavWriter      wav_;
    RenderPicture* picture_;  // null without --picture
    OutputMeter    meter_;
    BlockTimes     times_;
    uint64_t       start_frame_;
    uint64_t       end_frame_;
    uint64_t       written_;
};

bool EndsWith(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The inputs that run on the render's clock, put into the world once it has started.
void StartInputs(const RenderOptions& options, const RenderInputs& inputs, const RenderClock& clock)
{
    const uint64_t start = clock.StartFrame();
    host::World::Get().StopAtFrame(start + clock.LengthFrames());
    SendMidi(inputs.midi, static_cast<double>(start) / host::kSampleRate + options.midi_start_seconds);
    SetControls(inputs.controls, start);
}

void SetUpWorld(const RenderOptions& options, const RenderInputs& inputs, RenderClock& clock,
                AudioOutput& output)
{
    SetUpFlash(options.image == FirmwareImage::BenchTest || options.fresh_flash, options.flash_path,
               inputs.patch, options.keep_patch);
    host::World::Get().StopAtFrame(inputs.ready_frame + FrameAt(kStartDeadlineSeconds));
    host::Audio::Get().SetSource([&options, &inputs, &clock](float* in, size_t frames, uint64_t first_frame) {
        if(clock.Begins(first_frame))
            StartInputs(options, inputs, clock);
        if(clock.Started())
            inputs.audio.Fill(in, frames, first_frame - clock.StartFrame());
    });
    host::Audio::Get().SetSink([&output, &clock](const float* out, size_t frames, uint64_t first_frame) {
        ThrowIfInterrupted();
        if(clock.Started())
            output.Block(out, frames, first_frame - clock.StartFrame());
    });
    // Constant levels hold from power-on; curves hold their first level until the
    // render starts, where they are set again.
    SetControls(inputs.controls, inputs.ready_frame);
    SchedulePresses(inputs.presses);
}

// The outputs besides the audio, made from what the board recorded during the run
// and kept in pending files until every output is complete.
class RecordedOutputs
{
  public:
    void Write(const RenderOptions& options, const RenderClock& clock, uint64_t end_frame)
    {
        if(!options.cv_out_path.empty())
            WriteCvOutputs(options.cv_out_path, clock, end_frame);
        transcript_ = DisplayTranscript(host::Display::Get().History());
        if(!options.transcript_path.empty() && options.transcript_path != "-")
            Pending(options.transcript_path).Write(transcript_);
        if(!options.flash_out_path.empty())
        {
            const SettingsImage save = CurrentSave(host::QspiFlash::Get().Read(0, SlotsSize()));
            Pending(options.flash_out_path).Write(std::string(save.begin(), save.end()));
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
    void WriteCvOutputs(const std::string& path, const RenderClock& clock, uint64_t end_frame)
    {
        const std::vector<OutputChange> changes =
            ChangesFrom(CollectOutputChanges(), clock.Started() ? clock.StartFrame() : 0);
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

void PrintSummary(const OutputMeter& meter, const BlockTimes& block_times, uint64_t end_frame,
                  double wall_seconds, host::RunEnded::Why why, const m7world::BlockFigures* m7_blocks)
{
    const RunFigures figures{static_cast<double>(end_frame) / host::kSampleRate, wall_seconds, block_times,
                             why, m7_blocks};
    std::cerr << RenderSummary(meter, figures);
}
}  // namespace

int RunRender(const RenderOptions& options, int (*firmware_main)())
{
    const InterruptionGuard interruption;
    const RenderInputs      inputs = LoadInputs(options);
    NoteWhatLiesBeyondTheEnd(inputs, options);
    const uint64_t length_frames = FrameAt(inputs.length_seconds);
    RenderClock    clock(inputs.ready_frame, length_frames);
    std::unique_ptr<RenderPicture> picture;
    if(!options.picture_path.empty())
        picture = std::make_unique<RenderPicture>(options.picture_path, FrameAt(options.output_from_seconds),
                                                  length_frames);
    AudioOutput output(options, length_frames, picture.get());
    SetUpWorld(options, inputs, clock, output);

    const auto  started = std::chrono::steady_clock::now();
    ProgressBar progress(inputs.length_seconds);
    if(!options.quiet && ProgressWanted(inputs.length_seconds))
        ScheduleProgress(progress, inputs.ready_frame, 0.0);
    const std::optional<M7Run>          m7    = RunOnM7TargetIfAsked(options);
    const host::RunEnded                ended = m7 ? m7->ended : host::RunFirmware(firmware_main);
    const std::chrono::duration<double> wall  = std::chrono::steady_clock::now() - started;
    progress.Finish();
    if(!clock.Started() && ended.why == host::RunEnded::Why::StopTime)
    {
        char text[120];
        snprintf(text, sizeof text,
                 "the firmware did not start its audio within %g s, so there is nothing to render",
                 kStartDeadlineSeconds);
        throw SimError(text);
    }
    NotePressesBeyondTheEnd(inputs.presses, clock);
    CheckFlashSaves();

    // A reset ends the run early; the stop time ends it at the next block boundary.
    const uint64_t end_frame = clock.FramesBy(ended.frame);
    output.SilenceUntil(end_frame);
    RecordedOutputs recorded;
    recorded.Write(options, clock, end_frame);
    if(picture)
        picture->Draw(ChangesFrom(CollectOutputChanges(), clock.Started() ? clock.StartFrame() : 0),
                      host::Display::Get().History(), clock.Started() ? clock.StartFrame() : 0);
    ThrowIfInterrupted();
    output.Wav().Commit();
    recorded.Commit();
    if(picture)
        picture->Commit();

    if(options.transcript_path == "-")
        std::cout << recorded.Transcript() << std::flush;
    if(!options.quiet)
        PrintSummary(output.Meter(), output.Times(), end_frame, wall.count(), ended.why,
                     m7 ? &m7->blocks : nullptr);
    return 0;
}
}  // namespace huxsim
