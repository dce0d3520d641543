// The world around the simulated board: what the simulator and the tests set up
// before and during a run (timed events, the front-panel buttons, MIDI bytes, the
// control inputs, the stop time) and the entry that boots a firmware image.
#pragma once

#include <stdint.h>

#include <array>
#include <functional>
#include <map>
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

// One point of a control-input curve; between points the level moves linearly,
// before the first and after the last it holds.
struct CurvePoint
{
    uint64_t frame;
    float    fraction;
};

class World
{
  public:
    static constexpr int kControlInputs = 6;

    static World& Get();

    // The run ends (RunEnded::StopTime) once the clock reaches this time.
    void     StopAtFrame(uint64_t frame);
    void     StopAtSeconds(double seconds);
    uint64_t StopFrame() const;  // UINT64_MAX when none is set
    bool     HasStopTime() const;
    bool     StopReached(uint64_t now_frame) const;

    // Runs `action` when the clock first reaches `frame` (at the block boundary on or
    // after it). Events at the same frame run in the order they were scheduled.
    void At(uint64_t frame, std::function<void()> action);
    // Runs every due event and moves the curves; the clock calls this as it advances.
    void RunDue(uint64_t now_frame);
    // The time of the earliest event still to run; UINT64_MAX when none is left.
    uint64_t NextEventFrame() const;

    // The ladder voltage of a button, in the middle of its band (None rests high).
    static float LadderLevel(PanelButton button);
    // Holds a button from now on (None releases).
    void HoldButton(PanelButton button);
    // Holds a button from `from_frame` until `until_frame`, then releases it.
    void PressButton(PanelButton button, uint64_t from_frame, uint64_t until_frame);

    // Control input k (0-5, "C0" ... "P1") at a level, a fraction of full scale;
    // replaces a curve on that input.
    void SetControlInput(int k, float fraction);
    // Control input k following a curve over time.
    void SetControlCurve(int k, std::vector<CurvePoint> points);
    // The upload button (Seed pin 26, active low).
    void HoldUploadButton(bool pressed);

    // MIDI bytes arriving on the UART; each byte takes 320 us at 31250 baud, so
    // bytes after the first arrive one byte time apart.
    void SendMidi(uint64_t frame, const std::vector<uint8_t>& bytes);

  private:
    World();

    std::multimap<uint64_t, std::function<void()>>      events_;
    uint64_t                                            stop_frame_ = UINT64_MAX;
    std::array<std::vector<CurvePoint>, kControlInputs> curves_;
};

// Boots a firmware image: `firmware_main` is the image's main, renamed at build
// time. Runs it until it ends and reports how. Call once per process.
RunEnded RunFirmware(int (*firmware_main)());
}  // namespace host
