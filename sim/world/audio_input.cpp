// Audio input: files through libsndfile and libsamplerate, and the built-in signals.
#include "world/audio_input.h"

#include <math.h>
#include <string.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>

#include <samplerate.h>
#include <sndfile.h>

#include "cli/sim_error.h"
#include "formats/file_io.h"
#include "host/clock.h"

namespace huxsim
{
namespace
{
constexpr double kRate = host::kSampleRate;
// The largest input sample the unit takes, 24 dB over full scale.
constexpr float kInputLimit = 16.0f;

bool FileExists(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

// Standard input, read whole, as a file libsndfile can seek in (a pipe cannot).
struct MemoryFile
{
    std::vector<uint8_t> bytes;
    sf_count_t           position = 0;

    static sf_count_t Length(void* self) { return static_cast<sf_count_t>(Of(self).bytes.size()); }
    static sf_count_t Seek(sf_count_t offset, int whence, void* self)
    {
        MemoryFile&      file = Of(self);
        const sf_count_t base = whence == SEEK_CUR ? file.position : whence == SEEK_END ? Length(self) : 0;
        file.position         = std::clamp<sf_count_t>(base + offset, 0, Length(self));
        return file.position;
    }
    static sf_count_t Read(void* out, sf_count_t count, void* self)
    {
        MemoryFile&      file = Of(self);
        const sf_count_t take = std::min(count, Length(self) - file.position);
        if(take > 0)
            memcpy(out, file.bytes.data() + file.position, static_cast<size_t>(take));
        file.position += take;
        return take;
    }
    static sf_count_t  Write(const void*, sf_count_t, void*) { return 0; }
    static sf_count_t  Tell(void* self) { return Of(self).position; }
    static MemoryFile& Of(void* self) { return *static_cast<MemoryFile*>(self); }
};

std::vector<float> Resample(const std::vector<float>& stereo, int from_rate)
{
    const double       ratio     = kRate / from_rate;
    const long         in_frames = static_cast<long>(stereo.size() / 2);
    std::vector<float> out(static_cast<size_t>(2 * (ceil(in_frames * ratio) + 16)));
    SRC_DATA           data{};
    data.data_in       = stereo.data();
    data.input_frames  = in_frames;
    data.data_out      = out.data();
    data.output_frames = static_cast<long>(out.size() / 2);
    data.src_ratio     = ratio;
    const int error    = src_simple(&data, SRC_SINC_BEST_QUALITY, 2);
    if(error != 0)
        throw SimError(std::string("sample-rate conversion failed: ") + src_strerror(error));
    // The converter may give a few frames more than the input's length at 48 kHz.
    const long frames = std::min(data.output_frames_gen, static_cast<long>(llround(in_frames * ratio)));
    out.resize(static_cast<size_t>(2 * frames));
    return out;
}
}  // namespace

AudioInput AudioInput::FromSignal(const std::string& signal)
{
    AudioInput input;
    input.signal_ = BuiltinSignal::Parse(signal);
    return input;
}

AudioInput AudioInput::FromFile(const std::string& path, std::ostream& notes)
{
    const bool        from_input = path == kStandardStream;
    const std::string name       = from_input ? "standard input" : path;
    if(!from_input && !FileExists(path))
        throw SimError(path + ": no such file");
    SF_INFO       info{};
    MemoryFile    standard_input;
    SF_VIRTUAL_IO io{MemoryFile::Length, MemoryFile::Seek, MemoryFile::Read, MemoryFile::Write,
                     MemoryFile::Tell};
    if(from_input)
        standard_input.bytes = ReadStandardInput();
    SNDFILE* file = from_input ? sf_open_virtual(&io, SFM_READ, &info, &standard_input)
                               : sf_open(path.c_str(), SFM_READ, &info);
    if(file == nullptr)
        throw SimError(name + ": not an audio file that can be read (" + sf_strerror(nullptr) + ")");
    std::vector<float> frames(static_cast<size_t>(info.frames) * info.channels);
    const sf_count_t   read = sf_readf_float(file, frames.data(), info.frames);
    sf_close(file);
    if(info.channels > 2)
        notes << "note: " << name << " has " << info.channels << " channels; using the first two\n";

    std::vector<float> stereo(static_cast<size_t>(read) * 2);
    for(sf_count_t n = 0; n < read; ++n)
    {
        const float* frame = &frames[static_cast<size_t>(n) * info.channels];
        stereo[2 * n]      = frame[0];
        stereo[2 * n + 1]  = info.channels > 1 ? frame[1] : frame[0];
    }
    // A float file can hold NaN and infinities, which no converter or codec would
    // give; the unit's input takes NaN as silence and an infinity as its limit.
    const size_t not_finite =
        static_cast<size_t>(std::count_if(stereo.begin(), stereo.end(), [](float x) { return !std::isfinite(x); }));
    if(not_finite > 0)
        notes << "note: " << name << " holds " << not_finite
              << " samples that are not finite numbers (NaN or infinite); the unit's input takes NaN as "
                 "silence and an infinity as its limit\n";
    if(info.samplerate != static_cast<int>(kRate))
    {
        notes << "note: " << name << " is " << info.samplerate << " Hz; converted to 48000 Hz\n";
        // The converter would spread one NaN over its whole filter length, so those
        // samples go in as the unit takes them.
        if(not_finite > 0)
            for(float& x : stereo)
                if(!std::isfinite(x))
                    x = std::isnan(x) ? 0.0f : std::copysign(kInputLimit, x);
        stereo = Resample(stereo, info.samplerate);
    }
    AudioInput input;
    input.file_    = true;
    input.samples_ = std::move(stereo);
    return input;
}

AudioInput AudioInput::FromFileOrSignal(const std::string& path, const std::string& signal,
                                        std::ostream& notes)
{
    return path.empty() ? FromSignal(signal) : FromFile(path, notes);
}

std::optional<uint64_t> AudioInput::LengthFrames() const
{
    if(!file_)
        return std::nullopt;
    return samples_.size() / 2;
}

void AudioInput::Fill(float* interleaved, size_t frames, uint64_t first_frame) const
{
    // Silence and files, the common inputs, a block at a time; a looped file round and
    // round, from the frame's place in the file, wrapping at its end.
    if(file_ && loop_ && !samples_.empty())
    {
        const uint64_t length = samples_.size() / 2;
        for(size_t done = 0; done < frames;)
        {
            const uint64_t at    = (first_frame + done) % length;
            const size_t   count = static_cast<size_t>(std::min<uint64_t>(frames - done, length - at));
            std::copy_n(samples_.data() + 2 * at, 2 * count, interleaved + 2 * done);
            done += count;
        }
        return;
    }
    if(file_ || signal_.IsSilence())
    {
        const uint64_t available = samples_.size() / 2;
        const uint64_t from      = std::min(first_frame, available);
        const size_t   copied    = static_cast<size_t>(std::min<uint64_t>(frames, available - from));
        std::copy_n(samples_.data() + 2 * from, 2 * copied, interleaved);
        std::fill(interleaved + 2 * copied, interleaved + 2 * frames, 0.0f);
        return;
    }
    for(size_t i = 0; i < frames; ++i)
        for(int channel = 0; channel < 2; ++channel)
            interleaved[2 * i + channel] = signal_.Sample(first_frame + i, channel);
}
}  // namespace huxsim
