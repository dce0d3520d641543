// The render options that choose the Cortex-M7 target, and the run on it when chosen.
#pragma once

#include <CLI/CLI.hpp>
#include <optional>

#include "m7/m7_replay.h"
#include "render/render_options.h"

namespace huxsim
{
void AddM7TargetOptions(CLI::App& render, RenderOptions& options);
// With --target m7, the run on QEMU; otherwise none, and the host runs the firmware.
std::optional<M7Run> RunOnM7TargetIfAsked(const RenderOptions& options);
}  // namespace huxsim
