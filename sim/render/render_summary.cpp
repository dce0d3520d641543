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

constexpr double kShortestBin = 1e-8;
constexpr double kBinRatio    = 1.01;
const double     kBinCount    = ceil(log(1.0 / kShortestBin) / log(kBinRatio));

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

BlockTimes::BlockTimes() : bins_(static_cast<size_t>(kBinCount), 0) {}

void BlockTimes::Add(double seconds)
{
    const double bin = seconds > kShortestBin ? floor(log(seconds / kShortestBin) / log(kBinRatio)) : 0.0;
    ++bins_[static_cast<size_t>(std::min(bin, kBinCount - 1))];
    ++count_;
    total_ += seconds;
}

double BlockTimes::Percentile(double share) const
{
    const double wanted = share * count_;
    uint64_t     seen   = 0;
    for(size_t bin = 0; bin < bins_.size(); ++bin)
        if((seen += bins_[bin]) >= wanted && seen > 0)
            return kShortestBin * pow(kBinRatio, bin + 1);
    return 0.0;
}

void OutputMeter::Add(const float* interleaved, size_t frames)
{
    float    left = peak_[0], right = peak_[1];
    uint64_t clipped = 0;
    for(size_t i = 0; i < frames; ++i)
    {
        const float l = fabsf(interleaved[2 * i]);
        const float r = fabsf(interleaved[2 * i + 1]);
        left          = std::max(left, l);
        right         = std::max(right, r);
        clipped += (l > 1.0f) + (r > 1.0f);
    }
    peak_[0] = left;
    peak_[1] = right;
    clipped_ += clipped;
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
    const BlockTimes& times = figures.block_times;
    if(times.Count() == 0)
        snprintf(text + used, sizeof text - used, "  audio interrupt: never ran\n");
    else
        snprintf(text + used, sizeof text - used,
                 "  audio interrupt, host time on this machine: %llu blocks, %.1f us mean, %.1f us for 99%% "
                 "of them\n  (%.1f%% and %.1f%% of the board's 1 ms block; this says nothing of the board: "
                 "its cost in instructions per block is given by --target m7)\n",
                 static_cast<unsigned long long>(times.Count()), times.Mean() * 1e6,
                 times.Percentile(0.99) * 1e6, 100.0 * times.Mean() / kBlockBudgetSeconds,
                 100.0 * times.Percentile(0.99) / kBlockBudgetSeconds);
    return text;
}
}  // namespace huxsim
