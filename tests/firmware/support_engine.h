// Shared fixtures of the engine tests: a power-up of the engine as main performs it,
// and block-wise rendering through AudioCallback.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <functional>
#include <vector>

#include "main.h"

namespace engine_test
{
constexpr float  kSampleRate  = 48000.0f;
constexpr size_t kBlockFrames = 48;

// Power-on (both records zero) and what main does before audio starts: the sample
// rate, SetupFX and the six start-up writes.
void PowerUpEngine();

// PowerUpEngine, then every stage off (the slicer is on by default).
void PowerUpWithAllStagesOff();

// One stereo frame of input for frame number n.
using FrameSource = std::function<void(size_t n, float& left, float& right)>;

// `frames` frames of interleaved input from a source.
std::vector<float> Frames(size_t frames, const FrameSource& source);

// Runs interleaved input through AudioCallback in blocks of 48 frames, as the audio
// driver calls it, and returns the interleaved output. `between_blocks` runs before
// each block with the number of its first frame (what the control loop changes).
std::vector<float> Render(const std::vector<float>&          in,
                          const std::function<void(size_t)>& between_blocks = nullptr);

// Frames of silence, of a constant, of an impulse at frame 0.
FrameSource Silence();
FrameSource Constant(float left, float right);
FrameSource Impulse(float left, float right);
// Reproducible white noise in [-0.5, 0.5), different on each channel.
FrameSource Noise();

std::vector<float> Channel(const std::vector<float>& interleaved, int channel);
}  // namespace engine_test
