// The two-channel 12-bit DAC, written by polling.
#pragma once

#include <stdint.h>

namespace daisy
{
class DacHandle
{
  public:
    enum class Result
    {
        OK,
        ERR,
    };
    enum class Channel
    {
        ONE,
        TWO,
        BOTH,
    };
    enum class Mode
    {
        POLLING,
        DMA,
    };
    enum class BitDepth
    {
        BITS_8,
        BITS_12,
    };
    enum class BufferState
    {
        ENABLED,
        DISABLED,
    };

    struct Config
    {
        Channel     chn;
        Mode        mode;
        BitDepth    bitdepth;
        BufferState buff_state;
    };

    Result Init(const Config& config);
    // The output changes at once. Codes are 12-bit right-aligned; larger codes are
    // handed to the converter as they are.
    Result WriteValue(Channel chn, uint16_t val);
};
}  // namespace daisy
