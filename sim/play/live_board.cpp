// The board's millisecond: keys, MIDI, pacing, the picture.
#include "play/live_board.h"

#include "host/audio.h"
#include "host/clock.h"
#include "host/display.h"
#include "host/world.h"

namespace huxsim
{
namespace
{
// The terminal redraws a few tens of times a second; a picture every 10 ms is plenty.
constexpr uint64_t kTicksPerPicture = 10;
constexpr double   kBlockSeconds    = static_cast<double>(host::kBlockFrames) / host::kSampleRate;

constexpr uint8_t kNoteOnStatus = 0x90;
}  // namespace

LiveBoard::LiveBoard(const LiveLinks& links, uint64_t keys_from_frame, ButtonTaps::Keys keys)
    : links_(links), keys_from_frame_(keys_from_frame), taps_(keys)
{}

void LiveBoard::Begin()
{
    host::World::Get().At(host::Clock::Frames(), [this] { Tick(); });
}

void LiveBoard::Tick()
{
    host::World&   world = host::World::Get();
    const uint64_t now   = host::Clock::Frames();
    if(links_.stop.load(std::memory_order_relaxed))
    {
        // The clock ends the run as it leaves this block.
        world.StopAtFrame(now);
        return;
    }
    TakeKeys(now);
    TakeMidi(now);
    if(const std::optional<host::PanelButton> button = taps_.Update(now))
        world.HoldButton(*button);
    for(const MidiBytes& message : notes_.Update(now))
        Send(now, message);

    // Once the firmware runs its audio, a sound card's ring sets the pace; until then,
    // and without a card, the wall clock does.
    if(links_.card == nullptr || !host::Audio::Get().Started())
        pacer_.WaitFor(now);
    if(++ticks_ % kTicksPerPicture == 0)
        PublishPanel();
    world.At(now + host::kBlockFrames, [this] { Tick(); });
}

void LiveBoard::TakeKeys(uint64_t now)
{
    if(now < keys_from_frame_)
        return;
    KeyEvent key;
    while(links_.keys.Pop(key))
    {
        if(key.kind == KeyEvent::Kind::Button)
            taps_.Press(key.button, now);
        for(const MidiBytes& message : notes_.Key(key, now))
            Send(now, message);
    }
}

void LiveBoard::TakeMidi(uint64_t now)
{
    MidiMessage message;
    while(links_.midi.Pop(message))
        Send(now, MidiBytes(message.bytes, message.bytes + message.size));
}

void LiveBoard::Send(uint64_t now, const MidiBytes& bytes)
{
    if(bytes.size() == 3 && (bytes[0] & 0xf0) == kNoteOnStatus && bytes[2] > 0)
        last_note_ = bytes[1];
    line_.Send(static_cast<double>(now) / host::kSampleRate, bytes);
}

void LiveBoard::PublishPanel()
{
    const host::Audio&   audio   = host::Audio::Get();
    const host::Display& display = host::Display::Get();
    if(audio.Blocks() > blocks_seen_)
    {
        load_ = (audio.TotalBlockSeconds() - busy_seen_) / (audio.Blocks() - blocks_seen_) / kBlockSeconds;
        blocks_seen_ = audio.Blocks();
        busy_seen_   = audio.TotalBlockSeconds();
    }
    PanelSnapshot& panel = links_.panel.Back();
    panel.display        = {host::Clock::Frames(), {display.Row(0), display.Row(1)},
                            display.CursorRow(),   display.CursorCol(),
                            display.CursorOn(),    display.CursorBlink()};
    panel.display_on     = display.Initialised();
    panel.load           = load_;
    panel.worst_load     = audio.WorstBlockSeconds() / kBlockSeconds;
    panel.last_note      = last_note_;
    panel.octave         = notes_.Octave();
    panel.underruns      = links_.card ? links_.card->Underruns() : 0;
    links_.panel.Publish();
}
}  // namespace huxsim
