// daisy::DacHandle on the Cortex-M7 target: the enabled channels, and every write to
// one of them logged for the host's DAC model.
#include "per_dac.h"

#include "board_time.h"
#include "event_log.h"

namespace m7
{
namespace
{
bool enabled[2] = {false, false};

bool WriteChannel(int channel, uint16_t code)
{
    if(!enabled[channel])
        return false;
    LogEvent(Frames(), m7world::kDacWrite, static_cast<uint8_t>(channel), code);
    return true;
}
}  // namespace
}  // namespace m7

namespace daisy
{
DacHandle::Result DacHandle::Init(const Config& config)
{
    m7::enabled[0] = config.chn == Channel::ONE || config.chn == Channel::BOTH;
    m7::enabled[1] = config.chn == Channel::TWO || config.chn == Channel::BOTH;
    m7::LogEvent(m7::Frames(), m7world::kDacInit, static_cast<uint8_t>(m7::enabled[0] + 2 * m7::enabled[1]),
                 config.bitdepth == BitDepth::BITS_8 ? 1 : 0);
    return Result::OK;
}

DacHandle::Result DacHandle::WriteValue(Channel chn, uint16_t val)
{
    bool ok = true;
    if(chn == Channel::ONE || chn == Channel::BOTH)
        ok = m7::WriteChannel(0, val) && ok;
    if(chn == Channel::TWO || chn == Channel::BOTH)
        ok = m7::WriteChannel(1, val) && ok;
    return ok ? Result::OK : Result::ERR;
}
}  // namespace daisy
