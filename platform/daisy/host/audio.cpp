// The codec model: one DMA interrupt per 48-frame block once audio has started.
#include "audio.h"

#include <algorithm>
#include <chrono>

#include "clock.h"

namespace host
{
namespace
{
constexpr size_t kBlockFloats = 2 * kBlockFrames;
}

Audio& Audio::Get()
{
    static Audio audio;
    return audio;
}

void Audio::SetSource(Source source)
{
    source_ = std::move(source);
}

void Audio::SetSink(Sink sink)
{
    sink_ = std::move(sink);
}

bool Audio::Started() const
{
    return callback_ != nullptr;
}

double Audio::LastBlockSeconds() const
{
    return last_seconds_;
}

double Audio::WorstBlockSeconds() const
{
    return worst_seconds_;
}

double Audio::TotalBlockSeconds() const
{
    return total_seconds_;
}

uint64_t Audio::Blocks() const
{
    return blocks_;
}

void Audio::Start(daisy::AudioHandle::InterleavingAudioCallback callback)
{
    callback_ = callback;
}

void Audio::RunBlock(uint64_t first_frame)
{
    if(!Started())
        return;
    float in[kBlockFloats]  = {};
    float out[kBlockFloats] = {};
    if(source_)
        source_(in, kBlockFrames, first_frame);

    const auto start = std::chrono::steady_clock::now();
    callback_(in, out, kBlockFloats);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;

    last_seconds_  = took.count();
    worst_seconds_ = std::max(worst_seconds_, last_seconds_);
    total_seconds_ += last_seconds_;
    ++blocks_;
    if(sink_)
        sink_(out, kBlockFrames, first_frame);
}

void Audio::Input(float* interleaved, uint64_t first_frame)
{
    std::fill(interleaved, interleaved + kBlockFloats, 0.0f);
    if(source_)
        source_(interleaved, kBlockFrames, first_frame);
}

void Audio::Replay(const float* interleaved, uint64_t first_frame)
{
    ++blocks_;
    if(sink_)
        sink_(interleaved, kBlockFrames, first_frame);
}
}  // namespace host
