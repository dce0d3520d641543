// DelayLine: a fixed-size circular delay with an integer or linearly interpolated
// fractional delay. Read before Write: the newest sample is at distance 1.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "clamp.h"
#include "fixed_point.h"
#include "portable_math.h"
#include "settle.h"

namespace daisysp
{

// All storage is inside the object and there is no constructor, so a line can sit in a
// zero-initialised or uninitialised memory section; Init makes it silent.
template <typename T, size_t max_size>
class DelayLine
{
    static_assert(max_size >= 2, "a delay line needs at least two samples");

  public:
    DelayLine()                            = default;
    DelayLine(const DelayLine&)            = delete;
    DelayLine& operator=(const DelayLine&) = delete;

    // Silence and a delay of one sample.
    void Init() { Reset(); }

    void Reset()
    {
        for(size_t i = 0; i <= max_size; ++i)
            buffer_[i] = T(0);
        write_    = 1;
        distance_ = kOneSample;
    }

    // Delays of max_size and more are limited to max_size - 1; 0 reads the oldest sample,
    // written max_size samples ago.
    void SetDelay(size_t delay)
    {
        distance_ = static_cast<uint32_t>(delay < max_size ? delay : max_size - 1) << kFracBits;
    }

    // The integer part as above, the fraction interpolated linearly towards the older
    // neighbour. Negative and NaN delays read as 0, max_size and more as max_size - 1.
    // Inline and cheap: a modulated delay time sets it every sample.
    void SetDelay(float delay) { distance_ = Distance(delay); }

    // The line is usually part of a feedback loop (its output, scaled, is written back), so
    // what it stores is settled: a tail that has died away below kSettleLevel is stored
    // as exact zero rather than as denormals that would circulate for as long as the loop
    // runs, and a non-finite sample is stored as silence instead of echoing for ever.
    void Write(const T sample)
    {
        const T stored  = Stored(sample);
        buffer_[write_] = stored;
        // The last slot is mirrored in slot 0 (see buffer_).
        if(write_ == kSize)
        {
            buffer_[0] = stored;
            write_     = 1;
        }
        else
        {
            ++write_;
        }
    }

    T Read() const { return Interpolate(distance_); }

    // Reads at another delay without changing the set one; limited as SetDelay(float).
    T Read(float delay) const { return Interpolate(Distance(delay)); }

  private:
    static_assert(max_size < (size_t{1} << 24), "delays are handled as floats and 32-bit indices");
    static constexpr int32_t kSize = static_cast<int32_t>(max_size);

    // Distances in fixed point, as many fraction bits as leave room for max_size itself in
    // a signed word (14 for a second at 96 kHz): the whole samples and the fraction come by
    // a shift and a mask, and the conversions from and to float, each with its scaling,
    // are single instructions on the Cortex-M7 (which has them for signed words only).
    static constexpr int FracBits()
    {
        int bits = 0;
        while((uint64_t{max_size} << (bits + 1)) <= INT32_MAX)
            ++bits;
        return bits;
    }
    static constexpr int      kFracBits  = FracBits();
    static constexpr uint32_t kFracMask  = (uint32_t{1} << kFracBits) - 1;
    static constexpr float    kFracScale = static_cast<float>(uint32_t{1} << kFracBits);
    static constexpr uint32_t kOneSample = uint32_t{1} << kFracBits;
    static constexpr uint32_t kLongest   = static_cast<uint32_t>(max_size - 1) << kFracBits;

    static float Stored(float sample) { return Settle(sample); }
    template <typename U>
    static U Stored(const U& sample)
    {
        return sample;
    }

    // Towards the older neighbour; for float by one fused multiply-add, which is exact on
    // every processor and so gives the same bits everywhere.
    static float Lerp(float frac, float newer, float older)
    {
        return portable::FusedMultiplyAdd(frac, older - newer, newer);
    }
    template <typename U>
    static U Lerp(float frac, const U& newer, const U& older)
    {
        return newer + frac * (older - newer);
    }

    // Limited before the conversion, which is then defined for every float: NaN and
    // negative delays become 0 in the clamp. A delay below one sample reads the oldest
    // sample, past which there is nothing to interpolate towards; max_size itself reads as
    // max_size - 1. Delays between, the usual ones, take one unsigned comparison.
    static uint32_t Distance(float delay)
    {
        const float    limited  = Clamp(delay, 0.0f, static_cast<float>(max_size));
        const uint32_t distance = static_cast<uint32_t>(static_cast<int32_t>(limited * kFracScale));
        if(__builtin_expect(distance - kOneSample < kLongest, 1))
            return distance;
        return distance < kOneSample ? 0 : kLongest;
    }

    // `distance` behind the slot written next: 1 is the newest sample and 0 that slot
    // itself, which still holds the oldest one. The older neighbour is the slot below,
    // the mirror in slot 0 when the newer one is the first.
    T Interpolate(uint32_t distance) const
    {
        int32_t newer = write_ - static_cast<int32_t>(distance >> kFracBits);
        newer += newer <= 0 ? kSize : 0;
        // No branch for whole delays: the engine's delays (seconds times the sample rate in
        // float) nearly always carry a fraction, and a zero one adds nothing.
        const float frac = FromFixed<kFracBits>(static_cast<int32_t>(distance & kFracMask));
        return Lerp(frac, buffer_[newer], buffer_[newer - 1]);
    }

    // Ahead of the samples, so that they sit at small offsets from the line's address.
    int32_t  write_;     // the slot the next Write fills, 1 to max_size
    uint32_t distance_;  // the set delay in fixed point, 0 to max_size - 1 (0: the oldest)
    // The line's samples are in slots 1 to max_size; slot 0 holds a copy of the last one,
    // so that the older neighbour of any slot is the one just below it.
    T buffer_[max_size + 1];
};

}  // namespace daisysp
