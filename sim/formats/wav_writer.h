// A WAV file written block by block (48 kHz) through libsndfile into a pending file,
// so a failed run leaves no file behind. Nothing in the file depends on the time of
// writing: the same samples give the same bytes.
#pragma once

#include <stddef.h>

#include <string>

#include "formats/file_io.h"

struct sf_private_tag;

namespace huxsim
{
enum class SampleFormat
{
    Float32,
    Pcm16,
    Pcm24,
};

class WavWriter
{
  public:
    WavWriter(const std::string& destination, int channels, SampleFormat format);
    ~WavWriter();
    WavWriter(const WavWriter&)            = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    void Write(const float* interleaved, size_t frames);
    // Finishes the file and moves it to its destination.
    void Commit();

  private:
    void Close();

    PendingFile     pending_;
    sf_private_tag* file_;
};
}  // namespace huxsim
