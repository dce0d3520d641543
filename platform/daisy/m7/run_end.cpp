#include "run_end.h"

#include "audio_service.h"
#include "cortex_m7.h"
#include "event_log.h"
#include "semihosting.h"

namespace m7
{
void EndRun(m7world::RunEndReason why, uint32_t frame)
{
    DisableInterrupts();
    LogEvent(frame, m7world::kPicture, 0, 0);
    FinishAudio(frame);
    LogEvent(frame, m7world::kRunEnd, why, 0);
    CloseEventLog();
    Exit(0);
}
}  // namespace m7
