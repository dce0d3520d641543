// DelayLine: a fixed-size circular delay with an integer or linearly interpolated
// fractional delay. Read before Write: the newest sample is at distance 1.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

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
        write_ = 1;
        back_  = 1;
        frac_  = 0.0f;
    }

    // Delays of max_size and more are limited to max_size - 1; 0 reads the oldest sample,
    // written max_size samples ago.
    void SetDelay(size_t delay)
    {
        back_ = static_cast<int32_t>(delay < max_size ? delay : max_size - 1);
        frac_ = 0.0f;
    }

    // The integer part as above, the fraction interpolated linearly towards the older
    // neighbour. Negative and NaN delays read as 0, max_size and more as max_size - 1.
    void SetDelay(float delay) { Split(delay, back_, frac_); }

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

    T Read() const { return Interpolate(back_, frac_); }

    // Reads at another delay without changing the set one; limited as SetDelay(float).
    T Read(float delay) const
    {
        int32_t back;
        float   frac;
        Split(delay, back, frac);
        return Interpolate(back, frac);
    }

  private:
    static_assert(max_size < (size_t{1} << 24), "delays are handled as floats and 32-bit indices");
    static constexpr int32_t kSize = static_cast<int32_t>(max_size);

    static float Stored(float sample) { return Settle(sample); }
    template <typename U>
    static U Stored(const U& sample)
    {
        return sample;
    }

    // Limited before the conversion, which is then defined for every float: NaN and
    // negative delays become 0 in fmax. A delay below one sample reads the oldest sample,
    // past which there is nothing to interpolate towards.
    static void Split(float delay, int32_t& back, float& frac)
    {
        const float positive = std::fmax(delay, 0.0f);
        const float limited  = positive >= static_cast<float>(max_size) ? static_cast<float>(max_size - 1) : positive;
        back                 = static_cast<int32_t>(limited);
        const float fraction = limited - static_cast<float>(back);
        frac                 = back > 0 ? fraction : 0.0f;
    }

    // `back` samples behind the slot written next: 1 is the newest sample and 0 that slot
    // itself, which still holds the oldest one. The older neighbour is the slot below,
    // the mirror in slot 0 when the newer one is the first.
    T Interpolate(int32_t back, float frac) const
    {
        int32_t newer = write_ - back;
        newer += newer <= 0 ? kSize : 0;
        const T newer_sample = buffer_[newer];
        // No branch for whole delays: the engine's delays (seconds times the sample rate in
        // float) nearly always carry a fraction, and a zero one adds nothing.
        return newer_sample + frac * (buffer_[newer - 1] - newer_sample);
    }

    // The line's samples are in slots 1 to max_size; slot 0 holds a copy of the last one,
    // so that the older neighbour of any slot is the one just below it.
    T       buffer_[max_size + 1];
    int32_t write_;  // the slot the next Write fills, 1 to max_size
    int32_t back_;   // the set delay's whole samples, 0 to max_size - 1 (0: the oldest)
    float   frac_;
};

}  // namespace daisysp
