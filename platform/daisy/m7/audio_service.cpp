// Blocks through the callback, counted: instructions per block and overruns, an
// overrun being an interrupt that came due before this one had finished.
#include "audio_service.h"

#include <string.h>

#include "board_time.h"
#include "cortex_m7.h"
#include "event_log.h"
#include "instruction_counter.h"
#include "semihosting.h"
#include "world_records.h"

namespace m7
{
namespace
{
constexpr size_t kBlockFloats = 2 * kBlockFrames;
// Blocks collected before one write to the output file.
constexpr size_t kBlocksPerWrite = 32;

struct OutputBlock
{
    uint32_t first_frame;
    float    samples[kBlockFloats];
};

daisy::AudioHandle::InterleavingAudioCallback callback = nullptr;
int                                           output   = -1;
OutputBlock                                   pending[kBlocksPerWrite];
size_t                                        pending_count = 0;
m7world::BlockFigures                         figures;
uint64_t                                      total = 0;

void WritePending()
{
    if(output >= 0 && pending_count > 0)
        Write(output, pending, pending_count * sizeof(OutputBlock));
    pending_count = 0;
}

void Count(uint32_t instructions)
{
    ++figures.blocks;
    total += instructions;
    if(instructions > figures.max)
        figures.max = instructions;
    // SysTick pending again: the next boundary has passed while this block ran.
    if(Register(kIcsr) & kIcsrPendSysTick)
        ++figures.overruns;
}
}  // namespace

void OpenAudioOutput()
{
    output = Open(m7world::kAudioOutFile, OpenMode::Write);
}

void StartAudio(daisy::AudioHandle::InterleavingAudioCallback cb)
{
    callback = cb;
}

bool AudioStarted()
{
    return callback != nullptr;
}

void RunAudioBlock(uint32_t first_frame, const float* in)
{
    if(callback == nullptr)
        return;
    OutputBlock& block = pending[pending_count++];
    block.first_frame  = first_frame;
    memset(block.samples, 0, sizeof block.samples);

    const uint32_t start = InstructionStamp();
    callback(in, block.samples, kBlockFloats);
    Count(InstructionStamp() - start);

    if(pending_count == kBlocksPerWrite)
        WritePending();
}

void FinishAudio(uint32_t frame)
{
    WritePending();
    if(output >= 0)
        Close(output);
    output             = -1;
    figures.total_low   = static_cast<uint32_t>(total);
    figures.total_high  = static_cast<uint32_t>(total >> 32);
    figures.preemptions = Preemptions();
    figures.bring_up    = BringUpInstructions();
    LogEventWithPayload(frame, m7world::kBlockFigures, &figures, sizeof figures);
}
}  // namespace m7
