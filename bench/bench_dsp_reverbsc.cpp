// Cost per stereo sample of the reverb at the engine's defaults (feedback 0.3, 8 kHz).
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "reverbsc.h"

namespace {

// 0.1 s at 48 kHz; the callgrind figure divides the block's instructions by this.
constexpr size_t kBlock = 4800;

std::vector<float> Noise(unsigned seed) {
  std::mt19937 generator(seed);
  std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
  std::vector<float> noise(kBlock);
  for (float& x : noise) x = uniform(generator);
  return noise;
}

// Not inlined, so that callgrind can count it alone.
[[gnu::noinline]] void ReverbBlock(daisysp::ReverbSc& reverb, const float* in_left, const float* in_right) {
  for (size_t i = 0; i < kBlock; ++i) {
    float left, right;
    reverb.Process(in_left[i], in_right[i], &left, &right);
    benchmark::DoNotOptimize(left);
    benchmark::DoNotOptimize(right);
  }
}

void BM_ReverbSc(benchmark::State& state) {
  const std::vector<float> in_left = Noise(1);
  const std::vector<float> in_right = Noise(2);
  auto reverb = std::make_unique<daisysp::ReverbSc>();
  reverb->Init(48000.0f);
  reverb->SetFeedback(0.3f);
  reverb->SetLpFreq(8000.0f);
  for (auto _ : state) ReverbBlock(*reverb, in_left.data(), in_right.data());
  state.counters["per_sample"] = benchmark::Counter(
      kBlock, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ReverbSc);

}  // namespace
