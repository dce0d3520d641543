// What a render reports at its end: simulated time and real-time factor, the level
// of the output, and what the audio interrupt cost on this machine.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "host/run.h"
#include "m7/world_records.h"

namespace huxsim
{
// Peak level and clipped samples (beyond full scale) of the stereo output.
class OutputMeter
{
  public:
    void     Add(const float* interleaved, size_t frames);
    float    Peak(int channel) const { return peak_[channel]; }
    uint64_t Clipped() const { return clipped_; }

  private:
    float    peak_[2] = {0.0f, 0.0f};
    uint64_t clipped_ = 0;
};

// The host time the audio callback took per block, as a histogram of bins 1 % wide
// from 10 ns to 1 s: a robust high percentile in fixed memory, however long the run.
// On a shared machine single blocks take a hundred times the usual (the process
// was not scheduled), so the worst block says little and is not reported.
class BlockTimes
{
  public:
    BlockTimes();
    void     Add(double seconds);
    uint64_t Count() const { return count_; }
    double   Mean() const { return count_ ? total_ / count_ : 0.0; }
    // The time that `share` of the blocks took at most, to within a bin.
    double Percentile(double share) const;

  private:
    std::vector<uint64_t> bins_;
    uint64_t              count_ = 0;
    double                total_ = 0.0;
};

struct RunFigures
{
    double              simulated_seconds;
    double              wall_seconds;
    const BlockTimes&   block_times;  // host time of the callback, the render's blocks
    host::RunEnded::Why ended_by;
    // On the Cortex-M7 target: its instruction counts per block instead of host time.
    const m7world::BlockFigures* m7_blocks = nullptr;
};

std::string RenderSummary(const OutputMeter& meter, const RunFigures& figures);
}  // namespace huxsim
