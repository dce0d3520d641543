/*
 * Brings the engine to a known state and plays interleaved stereo audio through it. A power-up
 * function comes first; then Frames builds input from a source, Render runs it through
 * AudioCallback, and Channel picks out one side. Settings are global, so changes last until the
 * next power-up.
 */
#include "support_engine.h"

#include <stdint.h>
#include <string.h>

namespace engine_test
{
void PowerUpEngine()
{
    // Every byte zero, padding included, as the power-on leaves them. (Zeroing again
    // keeps the cases apart when they share one process.)
    memset(&fxSettings, 0, sizeof fxSettings);
    memset(&modSources, 0, sizeof modSources);
    sysSampleRate = kSampleRate;
    SetupFX();
    // Written after SetupFX, so these values stand whatever it stored in the same fields.
    fxSettings.settingsVersion = 3;
    fxSettings.inputChannel    = 0;
    fxSettings.gainInputL      = 1.0f;
    fxSettings.gainInputR      = 1.0f;
    fxSettings.gainOutputL     = 1.0f;
    fxSettings.gainOutputR     = 1.0f;
}

void PowerUpWithAllStagesOff()
{
    PowerUpEngine();
    // The table of defaults has slicerOn as its only On flag set to 1. This must follow
    // PowerUpEngine, which wipes the record.
    fxSettings.slicerOn = false;
}

std::vector<float> Frames(size_t frames, const FrameSource& source)
{
    std::vector<float> in(2 * frames);
    for(size_t n = 0; n < frames; n++)
        source(n, in[2 * n], in[2 * n + 1]);
    return in;
}

std::vector<float> Render(const std::vector<float>& in, const std::function<void(size_t)>& between_blocks)
{
    const size_t       frames = in.size() / 2;
    std::vector<float> out(in.size());
    for(size_t first = 0; first < frames; first += kBlockFrames)
    {
        if(between_blocks)
            between_blocks(first);
        // The last block may be shorter: if blocks held 48 frames, 100 frames would go as 48, 48
        // and 4. AudioCallback gets the count in samples, twice the frames.
        const size_t count = frames - first < kBlockFrames ? frames - first : kBlockFrames;
        AudioCallback(&in[2 * first], &out[2 * first], 2 * count);
    }
    return out;
}

FrameSource Silence()
{
    return [](size_t, float& left, float& right) { left = right = 0.0f; };
}

FrameSource Constant(float l, float r)
{
    return [l, r](size_t, float& left, float& right) {
        left  = l;
        right = r;
    };
}

FrameSource Impulse(float l, float r)
{
    return [l, r](size_t n, float& left, float& right) {
        left  = n == 0 ? l : 0.0f;
        right = n == 0 ? r : 0.0f;
    };
}

FrameSource Noise()
{
    return [](size_t n, float& left, float& right) {
        // A fixed hash of the frame number: the same noise in every run.
        auto value = [](uint32_t x) {
            x ^= x >> 16;
            x *= 0x7feb352dU;
            x ^= x >> 15;
            x *= 0x846ca68bU;
            x ^= x >> 16;
            // The upper 24 bits fit a float exactly, so the result lies from -0.5 up to, but not
            // including, 0.5.
            return (float)(x >> 8) / 16777216.0f - 0.5f;
        };
        left  = value(2 * (uint32_t)n + 1);
        right = value(2 * (uint32_t)n + 2);
    };
}

std::vector<float> Channel(const std::vector<float>& interleaved, int channel)
{
    std::vector<float> samples(interleaved.size() / 2);
    for(size_t n = 0; n < samples.size(); n++)
        samples[n] = interleaved[2 * n + channel];
    return samples;
}
}  // namespace engine_test
