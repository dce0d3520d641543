// SysTick as the block clock and the audio interrupt.
#include "board_time.h"

#include "audio_service.h"
#include "cortex_m7.h"
#include "event_log.h"
#include "instruction_counter.h"
#include "run_end.h"
#include "world_inputs.h"

namespace m7
{
namespace
{
volatile uint32_t millis_now     = 0;
volatile uint32_t boundary_stamp = 0;  // the instruction count at the last boundary
volatile bool     waiting        = false;
uint32_t          preemptions    = 0;
uint32_t          wake_delay     = 0;
uint32_t          bring_up       = 0;
bool              started        = false;

void StartClock()
{
    bring_up       = InstructionStamp();
    boundary_stamp = bring_up;
    started        = true;
    Register(kSysTickControl) = 0;
    Register(kSysTickReload)  = kInstructionsPerBlock / kInstructionsPerTick - 1;
    Register(kSysTickValue)   = 0;
    Register(kSysTickControl) = kSysTickEnable | kSysTickInterrupt | kSysTickCpuClock;
}

// Back to the program at the wake delay after the boundary, unless the next boundary
// comes first.
void DelayWaking()
{
    const uint32_t boundary = millis_now;
    while(millis_now == boundary && InstructionStamp() - boundary_stamp < wake_delay)
    {
    }
}
}  // namespace

void SetWakeDelay(uint32_t delay)
{
    wake_delay = delay;
}

uint32_t Millis()
{
    return millis_now;
}

uint32_t Frames()
{
    return millis_now * kBlockFrames;
}

void WaitMs(uint32_t ms)
{
    LogEvent(Frames(), m7world::kPicture, 0, 0);
    if(!started)
        StartClock();
    waiting              = true;
    const uint32_t start = millis_now;
    while(millis_now - start < ms)
        WaitForInterrupt();
    DelayWaking();
    waiting = false;
}

uint32_t Preemptions()
{
    return preemptions;
}

uint32_t BringUpInstructions()
{
    return bring_up;
}
}  // namespace m7

extern "C" void SysTick_Handler()
{
    m7::boundary_stamp = m7::InstructionStamp();
    if(!m7::waiting)
        ++m7::preemptions;
    const uint32_t block_start = m7::Frames();
    m7::millis_now             = m7::millis_now + 1;
    const uint32_t now         = m7::Frames();
    float          in[2 * m7::kBlockFrames];
    const bool     last = m7::ExchangeWithWorld(now, m7::AudioStarted(), in);
    m7::RunAudioBlock(block_start, in);
    if(last)
        m7::EndRun(m7world::kStopTime, now);
}
