// What a render reports at its end: simulated time and real-time factor, the level
// of the output, and what the audio interrupt cost on this machine.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>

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

struct RunFigures
{
    double              simulated_seconds;
    double              wall_seconds;
    uint64_t            blocks;              // audio interrupts run
    double              mean_block_seconds;  // host time of the callback per block
    double              worst_block_seconds;
    host::RunEnded::Why ended_by;
    // On the Cortex-M7 target: its instruction counts per block instead of host time.
    const m7world::BlockFigures* m7_blocks = nullptr;
};

std::string RenderSummary(const OutputMeter& meter, const RunFigures& figures);
}  // namespace huxsim
