// WAV output: integer formats through libsndfile, float with a header of our own.
#include "formats/wav_writer.h"

#include <errno.h>
#include <string.h>

#include <sndfile.h>

#include "cli/sim_error.h"
#include "host/clock.h"

namespace huxsim
{
namespace
{
constexpr uint16_t kFormatIeeeFloat = 3;
constexpr uint32_t kFloatBytes      = 4;
// "WAVE", the format chunk (8 + 18 bytes), the fact chunk (8 + 4) and the data
// chunk's own header (8): what the RIFF size counts besides the samples.
constexpr uint32_t kFloatHeaderBytes = 4 + 26 + 12 + 8;
// The RIFF sizes are 32-bit.
constexpr uint64_t kLargestData = 0xFFFFFFFFull - kFloatHeaderBytes;

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "WAV data is little-endian, as the host is");

int FormatCode(SampleFormat format)
{
    return SF_FORMAT_WAV | (format == SampleFormat::Pcm16 ? SF_FORMAT_PCM_16 : SF_FORMAT_PCM_24);
}

void Put16(std::string& out, uint16_t value)
{
    out.append(reinterpret_cast<const char*>(&value), 2);
}

void Put32(std::string& out, uint32_t value)
{
    out.append(reinterpret_cast<const char*>(&value), 4);
}
}  // namespace

WavWriter::WavWriter(const std::string& destination, int channels, SampleFormat format)
    : pending_(destination), channels_(channels)
{
    if(format == SampleFormat::Float32)
    {
        raw_ = std::fopen(pending_.TempPath().c_str(), "wb");
        if(raw_ == nullptr)
            throw SimError(destination + ": cannot write (" + strerror(errno) + ")");
        WriteFloatHeader();
        return;
    }
    SF_INFO info{};
    info.samplerate = static_cast<int>(host::kSampleRate);
    info.channels   = channels;
    info.format     = FormatCode(format);
    sound_          = sf_open(pending_.TempPath().c_str(), SFM_WRITE, &info);
    if(sound_ == nullptr)
        throw SimError(destination + ": cannot write (" + sf_strerror(nullptr) + ")");
    // Integer formats clip what lies beyond full scale instead of wrapping it.
    sf_command(sound_, SFC_SET_CLIPPING, nullptr, SF_TRUE);
}

WavWriter::~WavWriter()
{
    if(raw_ != nullptr)
        std::fclose(raw_);
    if(sound_ != nullptr)
        sf_close(sound_);
}

void WavWriter::WriteFloatHeader()
{
    const uint64_t data_bytes = frames_ * channels_ * kFloatBytes;
    if(data_bytes > kLargestData)
        throw SimError(pending_.Destination()
                       + ": too long for a 32-bit float WAV file (4 GiB); ask for fewer seconds or --bits 16");
    const uint32_t data = static_cast<uint32_t>(data_bytes);
    std::string    header;
    header += "RIFF";
    Put32(header, kFloatHeaderBytes + data);
    header += "WAVEfmt ";
    Put32(header, 18);
    Put16(header, kFormatIeeeFloat);
    Put16(header, static_cast<uint16_t>(channels_));
    Put32(header, host::kSampleRate);
    Put32(header, host::kSampleRate * channels_ * kFloatBytes);
    Put16(header, static_cast<uint16_t>(channels_ * kFloatBytes));
    Put16(header, 8 * kFloatBytes);
    Put16(header, 0);  // no extension
    header += "fact";
    Put32(header, 4);
    Put32(header, static_cast<uint32_t>(frames_));
    header += "data";
    Put32(header, data);
    if(std::fseek(raw_, 0, SEEK_SET) != 0 || std::fwrite(header.data(), 1, header.size(), raw_) != header.size())
        throw SimError(pending_.Destination() + ": cannot write (" + strerror(errno) + ")");
}

void WavWriter::Write(const float* interleaved, size_t frames)
{
    if(raw_ != nullptr)
    {
        const size_t count = frames * channels_;
        if(std::fwrite(interleaved, sizeof(float), count, raw_) != count)
            throw SimError(pending_.Destination() + ": cannot write (" + strerror(errno) + ")");
        frames_ += frames;
        return;
    }
    const sf_count_t written = sf_writef_float(sound_, interleaved, static_cast<sf_count_t>(frames));
    if(written != static_cast<sf_count_t>(frames))
        throw SimError(pending_.Destination() + ": cannot write (" + sf_strerror(sound_) + ")");
}

void WavWriter::Commit()
{
    Close();
    pending_.Commit();
}

void WavWriter::Close()
{
    if(raw_ != nullptr)
    {
        WriteFloatHeader();
        const bool closed = std::fclose(raw_) == 0;
        raw_              = nullptr;
        if(!closed)
            throw SimError(pending_.Destination() + ": cannot write (" + strerror(errno) + ")");
    }
    if(sound_ != nullptr)
        sf_close(sound_);
    sound_ = nullptr;
}
}  // namespace huxsim
