// Setting up the simulated board's world from what a mode was given: the flash, the
// control inputs and the front-panel presses. Shared by the modes that run the
// firmware, so that render and play treat the same options the same way.
#pragma once

#include <stdint.h>

#include <optional>
#include <string>
#include <vector>

#include "formats/press_script.h"
#include "patch/patch_codec.h"
#include "world/control_inputs.h"

namespace huxsim
{
// The firmware's control loop runs from 0.1 s after power-on; presses start a little
// later so that their first one is seen.
constexpr double kPanelReadySeconds = 0.2;

uint64_t FrameAt(double seconds);

// The presses that load a patch put in the flash (when `load_patch`), then the press
// script at `script_path` (when not empty), from kPanelReadySeconds on.
PressScript LoadPresses(bool load_patch, const std::string& script_path);
// When the presses that load a patch are done and the panel is back on its first
// cell, in seconds after power-on.
double PatchLoadedSeconds();
// `presses` must stay in place for the run: they are scheduled one by one as it goes.
void SchedulePresses(const PressScript& presses);

// The board's MIDI input line, fed as a sequencer feeds it: each message whole, one
// after the other at 31250 baud, so messages that fall together queue up.
class MidiLine
{
  public:
    // Sends `bytes` at `seconds` after power-on, or as soon after as the line is free.
    void Send(double seconds, const std::vector<uint8_t>& bytes);

  private:
    double free_seconds_ = 0.0;
};

// Control inputs from "C0=0.5" constants and "G0=curve.txt" curves.
std::vector<ControlInput> LoadControls(const std::vector<std::string>& constants,
                                       const std::vector<std::string>& curves);
// Curves start at `start_frame` (constants hold from power-on).
void SetControls(const std::vector<ControlInput>& controls, uint64_t start_frame = 0);

// An erased flash kept in memory (`erased`), or the flash file at `path` (empty: the
// default file in the user's data directory); then `patch`, if any, in its first slot.
// With a patch the file is read into memory and left as it is, unless `keep_patch`:
// then the patch, and whatever the firmware saves, go into the file. The file is
// written only when the flash is, so a run that saves nothing leaves none.
void SetUpFlash(bool erased, const std::string& path, const std::optional<SettingsImage>& patch,
                bool keep_patch = false);
// Fails if a save of the firmware could not be written to the flash file.
void CheckFlashSaves();
}  // namespace huxsim
