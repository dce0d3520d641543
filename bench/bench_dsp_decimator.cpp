// Cost per sample of the decimator at the engine's defaults: downsample 0.5 (a hold of
// 24 samples), bit-crush 0.5 (8 bits removed).
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "decimator.h"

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

// Not inlined, so that callgrind can count it alone. Each output is forced out, as the
// engine uses it, so the loop cannot be vectorised across samples.
[[gnu::noinline]] void DecimatorBlock(daisysp::Decimator& decimator, const float* in) {
  for (size_t i = 0; i < kBlock; ++i) {
    float y = decimator.Process(in[i]);
    benchmark::DoNotOptimize(y);
  }
}

void BM_Decimator(benchmark::State& state) {
  const std::vector<float> in = Noise();
  daisysp::Decimator decimator;
  decimator.Init();
  decimator.SetDownsampleFactor(0.5f);
  decimator.SetBitcrushFactor(0.5f);
  for (auto _ : state) DecimatorBlock(decimator, in.data());
  state.counters["per_sample"] = benchmark::Counter(
      kBlock, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Decimator);

}  // namespace
