// WAV output through libsndfile.
#include "formats/wav_writer.h"

#include <sndfile.h>

#include "host/clock.h"
#include "cli/sim_error.h"

namespace huxsim
{
namespace
{
int FormatCode(SampleFormat format)
{
    switch(format)
    {
        case SampleFormat::Pcm16: return SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        case SampleFormat::Pcm24: return SF_FORMAT_WAV | SF_FORMAT_PCM_24;
        case SampleFormat::Float32: break;
    }
    return SF_FORMAT_WAV | SF_FORMAT_FLOAT;
}
}  // namespace

WavWriter::WavWriter(const std::string& destination, int channels, SampleFormat format)
    : pending_(destination)
{
    SF_INFO info{};
    info.samplerate = static_cast<int>(host::kSampleRate);
    info.channels   = channels;
    info.format     = FormatCode(format);
    file_           = sf_open(pending_.TempPath().c_str(), SFM_WRITE, &info);
    if(file_ == nullptr)
        throw SimError(destination + ": cannot write (" + sf_strerror(nullptr) + ")");
    // The PEAK chunk of float files carries a time stamp; without it, identical
    // renders are identical files.
    sf_command(file_, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
    // Integer formats clip what lies beyond full scale instead of wrapping it.
    sf_command(file_, SFC_SET_CLIPPING, nullptr, SF_TRUE);
}

WavWriter::~WavWriter()
{
    Close();
}

void WavWriter::Write(const float* interleaved, size_t frames)
{
    const sf_count_t written = sf_writef_float(file_, interleaved, static_cast<sf_count_t>(frames));
    if(written != static_cast<sf_count_t>(frames))
        throw SimError(pending_.Destination() + ": cannot write (" + sf_strerror(file_) + ")");
}

void WavWriter::Commit()
{
    Close();
    pending_.Commit();
}

void WavWriter::Close()
{
    if(file_ != nullptr)
        sf_close(file_);
    file_ = nullptr;
}
}  // namespace huxsim
