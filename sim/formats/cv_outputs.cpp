// Collecting and writing the CV and gate outputs.
#include "formats/cv_outputs.h"

#include <stdio.h>

#include <algorithm>
#include <array>
#include <optional>

#include "daisy_seed_board.h"
#include "host/clock.h"
#include "host/dac.h"
#include "host/gpio.h"

namespace huxsim
{
namespace
{
// Header pins of gate outputs 0 and 1.
constexpr uint8_t kGateSeedPins[2]              = {24, 25};
constexpr size_t  kChunkFrames                  = 4800;
const char* const kOutputNames[kOutputChannels] = {"cv0", "cv1", "gate0", "gate1"};
}  // namespace

std::vector<OutputChange> CollectOutputChanges()
{
    std::vector<OutputChange> changes;
    for(const host::DacWrite& write : host::Dac::Get().Writes())
        changes.push_back({write.frame, write.channel, write.code, write.volts});
    for(int gate = 0; gate < 2; ++gate)
    {
        const daisy::Pin pin = daisy::DaisySeed::GetPin(kGateSeedPins[gate]);
        for(const host::PinChange& change : host::Gpio::Get().OutputHistory(pin.port, pin.pin))
            changes.push_back(
                {change.frame, 2 + gate, change.level, change.level ? host::Dac::kFullScaleVolts : 0.0f});
    }
    std::stable_sort(changes.begin(), changes.end(),
                     [](const OutputChange& a, const OutputChange& b) { return a.frame < b.frame; });
    return changes;
}

std::vector<OutputChange> ChangesFrom(const std::vector<OutputChange>& changes, uint64_t start_frame)
{
    std::array<std::optional<OutputChange>, kOutputChannels> held;
    std::vector<OutputChange>                                kept;
    size_t                                                   next = 0;
    for(; next < changes.size() && changes[next].frame < start_frame; ++next)
        held[changes[next].output] = changes[next];
    for(std::optional<OutputChange>& level : held)
        if(level)
        {
            level->frame = 0;
            kept.push_back(*level);
        }
    for(; next < changes.size(); ++next)
    {
        OutputChange change = changes[next];
        if(held[change.output] && held[change.output]->code == change.code)
            continue;
        change.frame -= start_frame;
        held[change.output] = change;
        kept.push_back(change);
    }
    return kept;
}

std::string OutputsCsv(const std::vector<OutputChange>& changes)
{
    std::string text = "seconds,output,code,volts\n";
    char        line[96];
    for(const OutputChange& change : changes)
    {
        snprintf(line, sizeof line, "%.6f,%s,%u,%.4f\n",
                 static_cast<double>(change.frame) / host::kSampleRate, kOutputNames[change.output],
                 static_cast<unsigned>(change.code), static_cast<double>(change.volts));
        text += line;
    }
    return text;
}

void WriteOutputsWav(WavWriter& wav, const std::vector<OutputChange>& changes, uint64_t frames)
{
    std::array<float, kOutputChannels> level{};
    std::vector<float>                 chunk;
    size_t                             next = 0;
    for(uint64_t start = 0; start < frames; start += kChunkFrames)
    {
        const uint64_t count = std::min<uint64_t>(kChunkFrames, frames - start);
        chunk.assign(count * kOutputChannels, 0.0f);
        for(uint64_t i = 0; i < count; ++i)
        {
            for(; next < changes.size() && changes[next].frame <= start + i; ++next)
                level[changes[next].output] = changes[next].volts / host::Dac::kFullScaleVolts;
            std::copy(level.begin(), level.end(), chunk.begin() + i * kOutputChannels);
        }
        wav.Write(chunk.data(), count);
    }
}
}  // namespace huxsim
