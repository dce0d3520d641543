// The session: the threads, the queues between them, and the terminal's loop.
#include "play/session.h"

#include <poll.h>
#include <signal.h>
#include <stdint.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <thread>

#include "world/audio_input.h"
#include "host/audio.h"
#include "host/clock.h"
#include "host/world.h"
#include "patch/patch_request.h"
#include "play/keys.h"
#include "play/live_board.h"
#include "play/midi_input.h"
#include "play/screen.h"
#include "play/sound_card.h"
#include "play/terminal.h"
#include "cli/sim_error.h"
#include "play/spsc_queue.h"
#include "play/triple_buffer.h"
#include "world/world_setup.h"

namespace huxsim
{
namespace
{
// How often the terminal's loop looks for keys and a new picture.
constexpr std::chrono::milliseconds kPoll{20};
constexpr size_t                    kKeyQueue  = 256;
constexpr size_t                    kMidiQueue = 1024;

std::atomic<bool> signalled{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

void OnStopSignal(int)
{
    signalled.store(true);
}

// SIGINT, SIGTERM and SIGHUP end the session as q does, so the terminal is put back.
class StopSignals
{
  public:
    StopSignals()
    {
        struct sigaction action = {};
        action.sa_handler       = OnStopSignal;
        sigemptyset(&action.sa_mask);
        for(int k = 0; k < kCount; ++k)
            sigaction(kSignals[k], &action, &saved_[k]);
    }
    ~StopSignals()
    {
        for(int k = 0; k < kCount; ++k)
            sigaction(kSignals[k], &saved_[k], nullptr);
    }
    StopSignals(const StopSignals&)            = delete;
    StopSignals& operator=(const StopSignals&) = delete;

  private:
    static constexpr int kCount           = 3;
    static constexpr int kSignals[kCount] = {SIGINT, SIGTERM, SIGHUP};
    struct sigaction     saved_[kCount];
};

// Standard input, a terminal in raw mode or a file or pipe read as it comes.
class KeyBytes
{
  public:
    // Bytes that arrived within `timeout`; none once the input has ended.
    std::string Read(std::chrono::milliseconds timeout)
    {
        if(ended_)
        {
            std::this_thread::sleep_for(timeout);
            return {};
        }
        pollfd ready = {STDIN_FILENO, POLLIN, 0};
        if(poll(&ready, 1, static_cast<int>(timeout.count())) <= 0)
            return {};
        char          bytes[256];
        const ssize_t got = read(STDIN_FILENO, bytes, sizeof bytes);
        if(got <= 0)
        {
            ended_ = got == 0 || errno != EINTR;
            return {};
        }
        return std::string(bytes, static_cast<size_t>(got));
    }

  private:
    bool ended_ = false;
};

struct Devices
{
    std::unique_ptr<SoundCard> card;
    std::unique_ptr<MidiInput> midi;
};

Devices OpenDevices(const PlayOptions& options, SpscQueue<MidiMessage>& midi)
{
    if(options.input_device && options.audio == AudioOut::None)
        throw SimError("--input-device needs the sound card (--audio card)");
    Devices devices;
    if(!options.midi_in.empty())
        devices.midi = std::make_unique<MidiInput>(options.midi_in, midi);
    if(options.audio == AudioOut::Card)
        devices.card =
            std::make_unique<SoundCard>(SoundCardChoice{options.audio_device, options.input_device});
    return devices;
}

void ConnectAudio(SoundCard* card, const AudioInput& input, const std::atomic<bool>& stop)
{
    host::Audio& audio = host::Audio::Get();
    if(card && card->Records())
        audio.SetSource([card](float* in, size_t frames, uint64_t) { card->Record(in, frames); });
    else
        audio.SetSource([&input](float* in, size_t frames, uint64_t first_frame) {
            input.Fill(in, frames, first_frame);
        });
    if(card)
        audio.SetSink(
            [card, &stop](const float* out, size_t frames, uint64_t) { card->Play(out, frames, stop); });
}

std::string Heading(const Devices& devices)
{
    return "huxsim play   sound: " + (devices.card ? devices.card->Description() : std::string("none"))
           + "   MIDI in: " + (devices.midi ? devices.midi->PortName() : std::string("keys only"));
}

std::string Ending(const host::RunEnded& ended, bool quit)
{
    char at[32];
    snprintf(at, sizeof at, "%.3f s", static_cast<double>(ended.frame) / host::kSampleRate);
    switch(ended.why)
    {
        case host::RunEnded::Why::Reset: return std::string("the firmware reset the board at ") + at;
        case host::RunEnded::Why::BootloaderReset:
            return std::string("the firmware rebooted into its bootloader at ") + at + " (upload button)";
        case host::RunEnded::Why::StopTime: break;
    }
    return (quit ? "quit at " : "stopped at ") + std::string(at);
}

// Hands a key to the board, waiting while its queue is full (only a pipe fills it).
void PassKey(SpscQueue<KeyEvent>& keys, const KeyEvent& key, const std::atomic<bool>& finished)
{
    while(!keys.Push(key) && !finished.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

struct PlayInputs
{
    AudioInput                   audio;
    std::vector<ControlInput>    controls;
    std::optional<SettingsImage> patch;
    PressScript                  presses;  // those that load the patch
};

PlayInputs LoadInputs(const PlayOptions& options)
{
    PlayInputs inputs;
    inputs.audio    = AudioInput::FromFileOrSignal(options.input_path, options.signal, std::cerr);
    if(options.loop)
        inputs.audio.Loop();
    inputs.controls = LoadControls(options.controls, options.control_curves);
    inputs.patch    = LoadRequestedPatch(options.patch, std::cerr);
    inputs.presses = LoadPresses(inputs.patch.has_value(), "");
    return inputs;
}

// The queues and flags between the threads, the devices, and the terminal's side.
class Session
{
  public:
    Session(const PlayOptions& options, const PlayInputs& inputs)
        : inputs_(inputs), devices_(OpenDevices(options, midi_))
    {
        SetUpFlash(options.fresh_flash, options.flash_path, inputs.patch);
        if(options.stop_at_seconds)
            host::World::Get().StopAtSeconds(*options.stop_at_seconds);
        ConnectAudio(devices_.card.get(), inputs_.audio, stop_);
        SetControls(inputs.controls);
        SchedulePresses(inputs.presses);
    }

    void Run(int (*firmware_main)())
    {
        const bool on_terminal = isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
        LiveBoard  board({keys_, midi_, panel_, stop_, devices_.card.get()},
                         FrameAt(inputs_.presses.end_seconds),
                        on_terminal ? ButtonTaps::Keys::Typed : ButtonTaps::Keys::Streamed);
        board.Begin();

        StopSignals                  signals;
        std::unique_ptr<RawTerminal> terminal = on_terminal ? std::make_unique<RawTerminal>() : nullptr;
        if(devices_.card)
            devices_.card->Start();
        std::thread mcu([&] {
            ended_ = host::RunFirmware(firmware_main);
            board.PublishPanel();
            finished_.store(true);
        });
        FollowTheBoard(terminal.get());
        mcu.join();
        devices_.card.reset();
    }

    // The final picture and how the run ended, once the board's thread has finished.
    std::string Result()
    {
        PanelSnapshot last;
        panel_.Read(last);
        return PanelPicture(last, false) + StatusLine(last) + "\n" + Ending(ended_, stop_.load()) + "\n";
    }

  private:
    // Keys to the board and pictures to the terminal until the board's thread ends.
    void FollowTheBoard(RawTerminal* terminal)
    {
        const std::string heading = Heading(devices_);
        KeyBytes          key_bytes;
        KeyDecoder        decoder;
        PanelSnapshot     shown;
        while(!finished_.load())
        {
            for(const KeyEvent& key : decoder.Feed(key_bytes.Read(kPoll)))
            {
                if(key.kind == KeyEvent::Kind::Quit)
                    stop_.store(true);
                else
                    PassKey(keys_, key, finished_);
            }
            if(signalled.load())
                stop_.store(true);
            if(panel_.Read(shown) && terminal)
                terminal->Draw(heading + "\n\n" + PanelPicture(shown, true) + "\n" + StatusLine(shown)
                               + "\n\n" + kKeysHelp + "\n");
        }
    }

    const PlayInputs&           inputs_;
    SpscQueue<KeyEvent>         keys_{kKeyQueue};
    SpscQueue<MidiMessage>      midi_{kMidiQueue};
    TripleBuffer<PanelSnapshot> panel_;
    std::atomic<bool>           stop_{false};
    std::atomic<bool>           finished_{false};
    host::RunEnded              ended_{host::RunEnded::Why::StopTime, 0};
    Devices                     devices_;  // after the queues it feeds, so it closes first
};
}  // namespace

int RunPlay(const PlayOptions& options, int (*firmware_main)())
{
    if(options.list_audio || options.list_midi)
    {
        std::cout << (options.list_audio ? ListAudioDevices() : "")
                  << (options.list_midi ? ListMidiInputs() : "");
        return 0;
    }
    const PlayInputs inputs = LoadInputs(options);
    Session          session(options, inputs);
    session.Run(firmware_main);
    std::cout << session.Result();
    CheckFlashSaves();
    return 0;
}
}  // namespace huxsim
