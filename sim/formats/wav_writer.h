// A WAV file written block by block (48 kHz) into a pending file, so a failed run
// leaves no file behind. Nothing in the file depends on the time of writing: the
// same samples give the same bytes.
//
// Integer samples go through libsndfile. Float samples are written with the header
// common tools expect of them: an 18-byte format chunk (its extension size 0) and
// a fact chunk with the frame count, as sox writes them. libsndfile's float files
// (plain or WAVE_FORMAT_EXTENSIBLE) make sox warn "wave header missing extended
// part of fmt chunk" on every read.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <cstdio>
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
    // "-" as `destination`: standard output, once the file is complete.
    WavWriter(const std::string& destination, int channels, SampleFormat format);
    ~WavWriter();
    WavWriter(const WavWriter&)            = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    void Write(const float* interleaved, size_t frames);
    // Finishes the file and moves it to its destination.
    void Commit();

  private:
    void Close();
    void WriteFloatHeader();

    PendingFile     pending_;
    int             channels_;
    sf_private_tag* sound_ = nullptr;  // integer formats
    std::FILE*      raw_   = nullptr;  // float
    uint64_t        frames_ = 0;
};
}  // namespace huxsim
