// Cost per sample of the chorus at the engine's defaults (delay 0.5, feedback 0.5,
// depth 0.5, 0.5 Hz, pan 0.5).
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "chorus.h"

namespace {

// 0.1 s at 48 kHz; the callgrind figure divides the block's instructions by this.
constexpr size_t kBlock = 4800;

std::vector<float> Noise() {
  std::mt19937 generator(1);
  std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
  std::vector<float> noise(kBlock);
  for (float& x : noise) x = uniform(generator);
  return noise;
}

// Not inlined, so that callgrind can count it alone.
[[gnu::noinline]] void ChorusBlock(daisysp::Chorus& chorus, const float* in) {
  for (size_t i = 0; i < kBlock; ++i) {
    chorus.Process(in[i]);
    float left = chorus.GetLeft();
    float right = chorus.GetRight();
    benchmark::DoNotOptimize(left);
    benchmark::DoNotOptimize(right);
  }
}

void BM_Chorus(benchmark::State& state) {
  const std::vector<float> in = Noise();
  auto chorus = std::make_unique<daisysp::Chorus>();
  chorus->Init(48000.0f);
  chorus->SetDelay(0.5f);
  chorus->SetFeedback(0.5f);
  chorus->SetLfoDepth(0.5f);
  chorus->SetLfoFreq(0.5f);
  chorus->SetPan(0.5f);
  for (auto _ : state) ChorusBlock(*chorus, in.data());
  state.counters["per_sample"] = benchmark::Counter(
      kBlock, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Chorus);

}  // namespace
