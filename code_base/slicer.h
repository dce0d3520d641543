// Record-and-repeat slicer: records a stretch of its mono input and loops it, either
// with random lengths and repeat counts or between record and play triggers.
#pragma once

#include <float.h>
#include <math.h>
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

// The random counts scale rand() by 2^-31, which spans 0 ... 1 only with this range.
static_assert(RAND_MAX == 2147483647, "rand() must return 31-bit values");

// The object has no constructor and no member initialisers: it lives zero-initialised
// in SDRAM, and Init sets every field it relies on without touching the buffer. Every
// slice is recorded before it is played, so the buffer's start-up contents are never
// heard.
template <size_t max_size>
class Slicer
{
  public:
    Slicer()                         = default;
    Slicer(const Slicer&)            = delete;
    Slicer& operator=(const Slicer&) = delete;

    // Leaves the slicer recording its first slice, whose length is drawn under 48000
    // before the caller sets its own limits.
    void Init(float aSampleRate)
    {
        sample_rate_        = aSampleRate;
        record_             = 1;
        record_pos_         = 0;
        record_samples_max_ = 48000;
        record_samples_     = RandomRecordLength();
        playback_pos_       = 0;
        playback_end_       = 1;
        playback_rep_       = 0;
        playback_rep_max_   = 1000;
        playback_rep_nr_    = RandomCount(playback_rep_max_);
    }

    float Process(float in)
    {
        if(record_ != 0)
        {
            // A NaN or an infinity recorded would come back at every repeat of the
            // slice, for seconds; it is recorded as silence.
            buffer_[record_pos_] = fabsf(in) <= FLT_MAX ? in : 0.0f;
            record_pos_ += 1;
            if(record_pos_ >= record_samples_)
                EndRecording();
        }
        // While recording, both positions start at 0 and advance together, so this
        // reads the sample just written: the input passes through.
        const float out = buffer_[playback_pos_];
        playback_pos_ += 1;
        if(playback_pos_ > playback_end_ && record_ == 0)
            EndPass();
        return out;
    }

    void SetRecordMax(size_t val) { record_samples_max_ = val < max_size ? val : max_size; }
    void SetPlaybackMax(size_t val) { playback_rep_max_ = val; }
    void SetTrigMode(bool mode) { trig_mode_ = mode; }

    // on = true: record trigger, on = false: play trigger. Only triggered mode
    // listens.
    void Trig(bool on)
    {
        if(!trig_mode_)
            return;
        if(on)
        {
            record_samples_ = max_size;
            record_pos_     = 0;
            record_         = 1;
            playback_pos_   = 0;
            return;
        }
        // A play trigger before the recording holds its first sample (both triggers
        // in one frame, or a play trigger right after Init) is ignored: an empty
        // slice has no last index, and the recording that goes on is the only
        // material there is. While both triggers stay high the input passes through.
        if(record_pos_ == 0)
            return;
        record_       = 0;
        playback_end_ = record_pos_ - 1;
        playback_pos_ = 0;
    }

  private:
    // rand() / 2^31 in single precision, so r may round up to 1.0 and the count to
    // limit + 1. A damaged limit near the top of size_t would make the float exceed
    // the type; such counts saturate instead of converting out of range.
    // Out of line: drawn once a slice or a pass, and one copy keeps the flash small.
    [[gnu::noinline]] static size_t RandomCount(size_t limit)
    {
        const float r     = (float)rand() / 2147483648.0f;
        const float count = 1.0f + r * (float)limit;
        if(count >= (float)SIZE_MAX)
            return SIZE_MAX;
        return (size_t)count;
    }

    // A recording's length, drawn up to the limit (and one more, as RandomCount may
    // give), and never beyond the buffer: so the recording's one test per sample
    // covers both.
    size_t RandomRecordLength()
    {
        const size_t length = RandomCount(record_samples_max_);
        return length < max_size ? length : max_size;
    }

    void EndRecording()
    {
        record_       = 0;
        playback_end_ = record_pos_ - 1;
        playback_pos_ = 0;
        if(!trig_mode_)
        {
            playback_rep_nr_ = RandomCount(playback_rep_max_);
            playback_rep_    = 0;
        }
    }

    // The last sample of the slice has just been played.
    void EndPass()
    {
        playback_pos_ = 0;
        if(trig_mode_)
            return;
        playback_rep_ += 1;
        if(playback_rep_ >= playback_rep_nr_)
        {
            record_samples_ = RandomRecordLength();
            record_pos_     = 0;
            record_         = 1;
        }
    }

    float  sample_rate_;
    size_t record_;
    size_t record_pos_;
    size_t record_samples_max_;
    size_t record_samples_;
    size_t playback_pos_;
    size_t playback_end_;
    size_t playback_rep_;
    size_t playback_rep_max_;
    size_t playback_rep_nr_;
    bool   trig_mode_;
    float  buffer_[max_size];
};
