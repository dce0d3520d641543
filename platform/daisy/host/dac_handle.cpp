// daisy::DacHandle over the DAC model.
#include "per_dac.h"

#include "clock.h"
#include "dac.h"

namespace daisy
{
DacHandle::Result DacHandle::Init(const Config& config)
{
    const bool one = config.chn == Channel::ONE || config.chn == Channel::BOTH;
    const bool two = config.chn == Channel::TWO || config.chn == Channel::BOTH;
    host::Dac::Get().Init(one, two, config.bitdepth == BitDepth::BITS_8);
    return Result::OK;
}

DacHandle::Result DacHandle::WriteValue(Channel chn, uint16_t val)
{
    host::Dac&     dac = host::Dac::Get();
    const uint64_t now = host::Clock::Frames();
    bool           ok  = true;
    if(chn == Channel::ONE || chn == Channel::BOTH)
        ok = dac.Write(0, val, now) && ok;
    if(chn == Channel::TWO || chn == Channel::BOTH)
        ok = dac.Write(1, val, now) && ok;
    return ok ? Result::OK : Result::ERR;
}
}  // namespace daisy
