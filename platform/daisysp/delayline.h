// DelayLine: a fixed-size circular delay with an integer or linearly interpolated
// fractional delay. Read before Write: the newest sample is at distance 1.
#pragma once

#include <cstddef>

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
        for(size_t i = 0; i < max_size; ++i)
            buffer_[i] = T(0);
        write_  = 0;
        offset_ = OffsetOf(1);
        frac_   = 0.0f;
    }

    // Delays of max_size and more are limited to max_size - 1; 0 reads the oldest sample,
    // written max_size samples ago.
    void SetDelay(size_t delay)
    {
        offset_ = OffsetOf(DistanceOf(delay < max_size ? delay : max_size - 1));
        frac_   = 0.0f;
    }

    // The integer part as above, the fraction interpolated linearly towards the older
    // neighbour. Negative and NaN delays read as 0, max_size and more as max_size - 1.
    void SetDelay(float delay)
    {
        size_t distance;
        Split(delay, distance, frac_);
        offset_ = OffsetOf(distance);
    }

    void Write(const T sample)
    {
        buffer_[write_] = sample;
        if(++write_ == max_size)
            write_ = 0;
    }

    T Read() const { return Interpolate(offset_, frac_); }

    // Reads at another delay without changing the set one; limited as SetDelay(float).
    T Read(float delay) const
    {
        size_t distance;
        float  frac;
        Split(delay, distance, frac);
        return Interpolate(OffsetOf(distance), frac);
    }

  private:
    // A delay of 0 is the distance max_size: the oldest sample, about to be overwritten.
    static size_t DistanceOf(size_t delay) { return delay == 0 ? max_size : delay; }

    static void Split(float delay, size_t& distance, float& frac)
    {
        // Limiting before the conversion keeps it defined; NaN fails both tests and reads 0.
        if(!(delay > 0.0f))
        {
            distance = max_size;
            frac     = 0.0f;
            return;
        }
        if(delay >= static_cast<float>(max_size))
        {
            distance = max_size - 1;
            frac     = 0.0f;
            return;
        }
        const size_t whole = static_cast<size_t>(delay);
        // Past the oldest sample there is nothing to interpolate towards.
        frac     = whole == 0 ? 0.0f : delay - static_cast<float>(whole);
        distance = DistanceOf(whole);
    }

    // The read of a distance d is at write_ + (max_size - d), wrapped: the setters keep
    // that offset, so Read costs one addition and one conditional subtraction.
    static size_t OffsetOf(size_t distance) { return max_size - distance; }

    T Interpolate(size_t offset, float frac) const
    {
        size_t newer_index = write_ + offset;
        if(newer_index >= max_size)
            newer_index -= max_size;
        const T newer = buffer_[newer_index];
        // No branch for whole delays: the engine's delays (seconds times the sample rate in
        // float) nearly always carry a fraction, and a zero one adds nothing.
        const T older = buffer_[newer_index == 0 ? max_size - 1 : newer_index - 1];
        return newer + frac * (older - newer);
    }

    T      buffer_[max_size];
    size_t write_;
    size_t offset_;  // max_size minus the read distance (1 to max_size)
    float  frac_;
};

}  // namespace daisysp
