// The simulated board's side of play: a world event every millisecond of simulated
// time that takes in what arrived from outside (key presses, live MIDI), paces the
// run to real time, and publishes what the terminal shows. It runs on the board's
// thread and nowhere else, so the world is touched by that thread alone.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <atomic>

#include "play/button_taps.h"
#include "play/keys.h"
#include "play/midi_input.h"
#include "play/note_keys.h"
#include "play/panel_snapshot.h"
#include "play/sound_card.h"
#include "play/wall_clock.h"
#include "play/spsc_queue.h"
#include "play/triple_buffer.h"
#include "world/world_setup.h"

namespace huxsim
{
struct LiveLinks
{
    SpscQueue<KeyEvent>&         keys;   // from the terminal
    SpscQueue<MidiMessage>&      midi;   // from the MIDI port
    TripleBuffer<PanelSnapshot>& panel;  // to the terminal
    const std::atomic<bool>&     stop;   // the person quit
    SoundCard*                   card;   // null: paced by the wall clock
};

class LiveBoard
{
  public:
    // Keys are taken from `keys_from_frame` on (once the firmware reads its panel, and
    // after any presses already scheduled); until then they wait in their queue.
    // `keys`: whether they come from a terminal, as for ButtonTaps.
    LiveBoard(const LiveLinks& links, uint64_t keys_from_frame, ButtonTaps::Keys keys);

    // Schedules the first millisecond's event; call before the run starts.
    void Begin();
    // Publishes the present picture; the board's thread calls it once more after the
    // run has ended, so the last picture is the final one.
    void PublishPanel();

  private:
    void Tick();
    void TakeKeys(uint64_t now);
    void TakeMidi(uint64_t now);
    void Send(uint64_t now, const MidiBytes& bytes);

    LiveLinks      links_;
    uint64_t       keys_from_frame_;
    ButtonTaps     taps_;
    NoteKeys       notes_;
    MidiLine       line_;
    WallClockPacer pacer_;
    int            last_note_   = -1;
    uint64_t       blocks_seen_ = 0;  // audio interrupts at the last published load
    double         busy_seen_   = 0.0;
    double         load_        = 0.0;
    uint64_t       ticks_       = 0;
};
}  // namespace huxsim
