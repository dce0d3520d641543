// The world around the simulated board: what the simulator and the tests set up
// before and during a run (timed events, the front-panel buttons, MIDI bytes, the
// control inputs, the stop time) and the entry that boots a firmware image.
#pragma once

#include <stdint.h>

#include <functional>
#include <vector>

#include "run.h"

namespace host
{
// Front-panel buttons as the firmware decodes them from the ladder on ADC channel 0.
enum class PanelButton
{
    None,
    Up,
    Down,
    Left,
    Right,
    Select,
};

class World
{
  public:
    static World& Get();

    // The run ends (RunEnded::StopTime) once the clock reaches this time.
    void StopAtFrame(uint64_t frame);
    void StopAtSeconds(double seconds);

    // Runs `action` when the clock first reaches `frame` (at the block boundary on or
    // after it). Events at the same frame run in the order they were scheduled.
    void At(uint64_t frame, std::function<void()> action);
    // Runs every due event; the clock calls this as it advances.
    void RunDue(uint64_t now_frame);

    // The ladder voltage of a button, in the middle of its band (None rests high).
    static float LadderLevel(PanelButton button);
    // Holds a button from `from_frame` until `until_frame`, then releases it.
    void PressButton(PanelButton button, uint64_t from_frame, uint64_t until_frame);

    // Control input k (0-5, "C0" ... "P1") at a level, a fraction of full scale.
    void SetControlInput(int k, float fraction);
    // The upload button (Seed pin 26, active low).
    void HoldUploadButton(bool pressed);

    // MIDI bytes arriving on the UART; each byte takes 320 us at 31250 baud, so
    // bytes after the first arrive one byte time apart.
    void SendMidi(uint64_t frame, const std::vector<uint8_t>& bytes);
};

// Boots a firmware image: `firmware_main` is the image's main, renamed at build
// time. Runs it until it ends and reports how. Call once per process.
RunEnded RunFirmware(int (*firmware_main)());
} // namespace host
