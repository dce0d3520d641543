// RtAudio's stream and the two rings between its callback and the board's thread.
#include "play/sound_card.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include <RtAudio.h>

#include "host/clock.h"
#include "play/quiet_stderr.h"
#include "cli/sim_error.h"

namespace huxsim
{
namespace
{
constexpr unsigned int kChannels = 2;
// What is asked of the card: about 5 ms a buffer, as low as most systems run without
// gaps; the card may choose otherwise.
constexpr unsigned int kWantedBufferFrames = 256;
// Buffers queued at the device. A sound server left to its default (PulseAudio, and
// PipeWire through it) queues about two seconds and pulls them in bursts, which a ring
// a few milliseconds deep cannot feed: it would be mostly silence.
constexpr unsigned int kDeviceBuffers = 4;
// Room for any buffer size a card chooses, twice over.
constexpr size_t kRingFloats = 2 * 8192 * kChannels;
// How long the board's thread sleeps before looking for room again: a fraction of a
// block, so it keeps ahead of the card without spinning.
constexpr std::chrono::microseconds kRoomPoll{250};

std::unique_ptr<RtAudio> OpenSoundSystem()
{
    QuietStderr quiet;
    try
    {
        auto audio = std::make_unique<RtAudio>();
        audio->showWarnings(false);
        return audio;
    }
    catch(const RtAudioError& error)
    {
        throw SimError(std::string("no sound system to play through (") + error.what() + ")");
    }
}

RtAudio::DeviceInfo Device(RtAudio& audio, unsigned int device, unsigned int count, const char* flag)
{
    if(device >= count)
        throw SimError(std::string(flag) + " " + std::to_string(device) + ": no such audio device (there are "
                       + std::to_string(count) + "; --list-audio shows them)");
    QuietStderr quiet;
    return audio.getDeviceInfo(device);
}
}  // namespace

std::string ListAudioDevices()
{
    const std::unique_ptr<RtAudio> audio = OpenSoundSystem();
    QuietStderr                    quiet;
    const unsigned int             count = audio->getDeviceCount();
    std::string                    list;
    for(unsigned int k = 0; k < count; ++k)
    {
        const RtAudio::DeviceInfo info = audio->getDeviceInfo(k);
        list += "  " + std::to_string(k) + ": " + info.name + " (" + std::to_string(info.outputChannels)
                + " out, " + std::to_string(info.inputChannels) + " in"
                + (info.isDefaultOutput ? ", default output" : "") + ")\n";
    }
    return count ? list : "no audio devices (" + RtAudio::getApiName(audio->getCurrentApi()) + ")\n";
}

SoundCard::SoundCard(const SoundCardChoice& choice)
    : audio_(OpenSoundSystem()), output_(kRingFloats), input_(kRingFloats)
{
    const unsigned int count = [this] {
        QuietStderr quiet;
        return audio_->getDeviceCount();
    }();
    if(count == 0)
        throw SimError("no audio device to play through (" + RtAudio::getApiName(audio_->getCurrentApi())
                       + " found none); --audio none runs without sound");
    const unsigned int  out_id = choice.output_device.value_or(audio_->getDefaultOutputDevice());
    RtAudio::DeviceInfo out    = Device(*audio_, out_id, count, "--audio-device");
    if(out.outputChannels < kChannels)
        throw SimError("--audio-device " + std::to_string(out_id) + ": " + out.name
                       + " has no stereo output");
    RtAudio::StreamParameters output{out_id, kChannels, 0};
    RtAudio::StreamParameters input;
    if(choice.input_device)
    {
        const RtAudio::DeviceInfo in = Device(*audio_, *choice.input_device, count, "--input-device");
        if(in.inputChannels == 0)
            throw SimError("--input-device " + std::to_string(*choice.input_device) + ": " + in.name
                           + " has no input");
        input_channels_ = std::min(in.inputChannels, kChannels);
        input           = {*choice.input_device, input_channels_, 0};
    }

    unsigned int           buffer_frames = kWantedBufferFrames;
    RtAudio::StreamOptions options;
    options.streamName      = "huxsim";
    options.numberOfBuffers = kDeviceBuffers;
    try
    {
        QuietStderr quiet;
        audio_->openStream(&output, input_channels_ ? &input : nullptr, RTAUDIO_FLOAT32, host::kSampleRate,
                           &buffer_frames, &SoundCard::Callback, this, &options);
    }
    catch(const RtAudioError& error)
    {
        throw SimError("cannot play through " + out.name + " at 48 kHz (" + error.what() + ")");
    }
    // Enough waiting for the card to take a whole buffer while the board makes the
    // next: two of the card's buffers and a block of slack.
    most_waiting_ =
        std::min<size_t>(kChannels * (2 * buffer_frames + host::kBlockFrames), output_.Capacity());
    description_ = out.name + ", " + std::to_string(buffer_frames) + "-frame buffer";
}

SoundCard::~SoundCard()
{
    QuietStderr quiet;
    try
    {
        if(audio_->isStreamRunning())
            audio_->abortStream();
        if(audio_->isStreamOpen())
            audio_->closeStream();
    }
    catch(const RtAudioError&)
    {
        // The stream is going away with the program; a driver's complaint changes nothing.
    }
}

void SoundCard::Start()
{
    try
    {
        QuietStderr quiet;
        audio_->startStream();
    }
    catch(const RtAudioError& error)
    {
        throw SimError(std::string("cannot start the sound card (") + error.what() + ")");
    }
}

void SoundCard::Play(const float* interleaved, size_t frames, const std::atomic<bool>& stop)
{
    const size_t floats = kChannels * frames;
    while(output_.Size() + floats > most_waiting_)
    {
        if(stop.load(std::memory_order_relaxed))
            return;
        std::this_thread::sleep_for(kRoomPoll);
    }
    output_.Push(interleaved, floats);
}

void SoundCard::Record(float* interleaved, size_t frames)
{
    const size_t floats = kChannels * frames;
    // A card whose input runs ahead would make the delay through the board grow;
    // what is beyond the output's depth is dropped.
    float discard[64];
    while(input_.Size() > most_waiting_ + floats)
        input_.Pop(discard, std::min(sizeof discard / sizeof discard[0], input_.Size() - most_waiting_));
    const size_t got = input_.Pop(interleaved, floats);
    std::fill(interleaved + got, interleaved + floats, 0.0f);
}

int SoundCard::Callback(void* output, void* input, unsigned int frames, double, unsigned int, void* self)
{
    SoundCard& card = *static_cast<SoundCard*>(self);
    if(input != nullptr)
        card.Take(static_cast<const float*>(input), frames);
    card.Fill(static_cast<float*>(output), frames);
    return 0;
}

void SoundCard::Fill(float* output, unsigned int frames)
{
    const size_t floats = kChannels * frames;
    const size_t got    = output_.Pop(output, floats);
    std::fill(output + got, output + floats, 0.0f);
    if(got > 0)
        output_begun_ = true;
    if(got < floats && output_begun_)
        underruns_.fetch_add(1, std::memory_order_relaxed);
}

void SoundCard::Take(const float* input, unsigned int frames)
{
    // Whole frames only, so the channels stay in step when the ring is full; a mono
    // input feeds both channels.
    for(unsigned int k = 0; k < frames && input_.Capacity() - input_.Size() >= kChannels; ++k)
    {
        const float frame[kChannels] = {input[k * input_channels_],
                                        input[k * input_channels_ + input_channels_ - 1]};
        input_.Push(frame, kChannels);
    }
}
}  // namespace huxsim
