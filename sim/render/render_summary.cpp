// Measuring the output and writing the summary.
#include "render/render_summary.h"

#include <math.h>
#include <stdio.h>

#include <algorithm>

#include "host/clock.h"
#include "m7/m7_target.h"

namespace huxsim
{
namespace
{
// The audio interrupt must finish before the next block is due.
constexpr double kBlockBudgetSeconds = static_cast<double>(host::kBlockFrames) / host::kSampleRate;

std::string Level(float peak)
{
    char text[48];
    if(peak <= 0.0f)
        return "silent";
    snprintf(text, sizeof text, "%.1f dBFS (%.3f)", 20.0 * log10(peak), static_cast<double>(peak));
    return text;
}

std::string Ending(host::RunEnded::Why why)
{
    switch(why)
    {
        case host::RunEnded::Why::Reset: return "; the firmware reset the board";
        case host::RunEnded::Why::BootloaderReset:
            return "; the firmware rebooted into the bootloader (upload button)";
        case host::RunEnded::Why::StopTime: break;
    }
    return "";
}
}  // namespace

void OutputMeter::Add(const float* interleaved, size_t frames)
{
    for(size_t i = 0; i < 2 * frames; ++i)
    {
        const float level = fabsf(interleaved[i]);
        peak_[i % 2]      = std::max(peak_[i % 2], level);
        if(level > 1.0f)
            ++clipped_;
    }
}

std::string RenderSummary(const OutputMeter& meter, const RunFigures& figures)
{
    char         text[512];
    const double factor = figures.wall_seconds > 0.0 ? figures.simulated_seconds / figures.wall_seconds : 0.0;
    int          used =
        snprintf(text, sizeof text, "rendered %.3f s in %.2f s (%.1fx real time)%s\n",
                 figures.simulated_seconds, figures.wall_seconds, factor, Ending(figures.ended_by).c_str());
    used +=
        snprintf(text + used, sizeof text - used, "  output peak: left %s, right %s; clipped samples: %llu\n",
                 Level(meter.Peak(0)).c_str(), Level(meter.Peak(1)).c_str(),
                 static_cast<unsigned long long>(meter.Clipped()));
    if(figures.m7_blocks)
        return text + M7BlockSummary(*figures.m7_blocks);
    if(figures.blocks == 0)
        snprintf(text + used, sizeof text - used, "  audio interrupt: never ran\n");
    else
        snprintf(text + used, sizeof text - used,
                 "  audio interrupt: %llu blocks, %.1f us mean, %.1f us max per block "
                 "(%.1f%% and %.1f%% of the 1 ms budget)\n",
                 static_cast<unsigned long long>(figures.blocks), figures.mean_block_seconds * 1e6,
                 figures.worst_block_seconds * 1e6, 100.0 * figures.mean_block_seconds / kBlockBudgetSeconds,
                 100.0 * figures.worst_block_seconds / kBlockBudgetSeconds);
    return text;
}
}  // namespace huxsim
